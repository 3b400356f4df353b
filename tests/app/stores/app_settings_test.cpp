// The settings store over real INI files: defaults, values that do not decode, write-back, the
// preference migration from the former names' files, suites, the environment overrides, appearance and
// launch at login.

#include "app/audio/audio_fakes.h"
#include "app/stores/AppSettings.h"
#include "platform/ini/IniUserDefaults.h"
#include "platform/xdg/AutostartEntry.h"
#include "support/TempFolder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

namespace app = sorvane::app;
namespace platform = sorvane::platform;
namespace text = sorvane::text;
namespace st = sorvane::testing;
using namespace sorvane::core;
using app::AppSettings;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A login item whose registration fails, and that reports a fixed state.
struct FailingLoginItem : platform::LoginItem {
    // Set by the test alone: enable() and disable() throw without touching it, so isEnabled()
    // keeps reporting whatever state the test gave the system.
    bool enabled = false;
    // Counted before the throw, so a failed attempt still shows and a test can tell a registration
    // that was tried from one that was skipped.
    int attempts = 0;
    bool isEnabled() const override { return enabled; }
    void enable() override {
        ++attempts;
        throw platform::LoginItemError("not allowed");
    }
    void disable() override {
        ++attempts;
        throw platform::LoginItemError("not allowed");
    }
};

// Everything a store reads or writes here lies in one temporary folder, so two open() calls in a
// test act as two starts of the application. The members are built in declaration order and depend
// on it: the folder comes before the defaults and the login item that take its path, and the world
// before the audio system, which comes before the lookup.
class SettingsFixture : public ::testing::Test {
protected:
    st::TempFolder config;
    platform::IniUserDefaults userDefaults{config.path()};
    platform::AutostartEntry loginItem{config.path(), "/usr/bin/sorvane"};
    st::FakeWorld world;
    st::FakeSystem audio{world};
    app::AudioInputLookup devices{audio};
    // Stands in for the process environment, so variables set on the machine running the tests
    // have no effect. Fill it before open().
    std::map<std::string, std::string> env;

    // Builds a new store over the same defaults on each call. A given item replaces the file-based
    // login item; the caller still owns it and has to keep it alive as long as the store.
    std::unique_ptr<AppSettings> open(platform::LoginItem* item = nullptr) {
        return std::make_unique<AppSettings>(userDefaults, item ? *item : loginItem, devices,
                                             [this](const std::string& name) -> std::optional<std::string> {
                                                 const auto it = env.find(name);
                                                 // An absent name gives nullopt while a name set to
                                                 // nothing gives an empty text. The onboarding
                                                 // override depends on that difference.
                                                 if (it == env.end()) return std::nullopt;
                                                 return it->second;
                                             });
    }
    // The standard store's file, as written on disk.
    void writeConf(const std::string& name, const std::string& contents) {
        // A test may write a file before any store has created the folder; if the folder is
        // already there, this does nothing.
        fs::create_directories(config / "quellix");
        config.write("quellix/" + name, contents);
    }
    // Reads the key through a separate store object instead of asking AppSettings, so a check sees
    // the written value and not the one held in memory. An absent key gives nullopt; pass a
    // suite's name to read that suite's file.
    std::optional<json> stored(const std::string& key, const std::string& name = "sorvane") {
        return platform::IniKeyValueStore(userDefaults.fileOf(name)).value(key);
    }
};

} // namespace

TEST_F(SettingsFixture, AFreshStoreGivesTheDefaults) {
    const auto settings = open();
    EXPECT_EQ(settings->dictationKey(), DictationKey::rightControl); // the Linux default key
    EXPECT_EQ(settings->dictationKeyMode(), DictationKeyMode::hold);
    // Alt+Space opens the window menu on most Linux desktops.
    EXPECT_EQ(settings->toggleShortcut(), GlobalShortcut::controlOptionSpace);
    EXPECT_EQ(settings->pasteShortcut(), GlobalShortcut::controlCommandV);
    EXPECT_EQ(settings->correctShortcut(), std::nullopt);
    EXPECT_TRUE(settings->learnFromCorrections());
    EXPECT_TRUE(settings->sounds());
    EXPECT_FALSE(settings->muteMediaWhileDictating());
    EXPECT_EQ(settings->appearance(), Appearance::system);
    EXPECT_TRUE(settings->automaticUpdates());
    EXPECT_FALSE(settings->showPillWhileIdle());
    EXPECT_EQ(settings->inputDeviceUID(), std::nullopt);
    EXPECT_EQ(settings->historyRetention(), HistoryRetention::forever_);
    EXPECT_EQ(settings->onboardingStep(), 0);
    EXPECT_FALSE(settings->onboardingDone());
    EXPECT_FALSE(settings->developerMode());
    EXPECT_EQ(settings->style(), StyleSettings());
    EXPECT_EQ(settings->speechModel().id, "pocketsphinx-en-us");
    EXPECT_EQ(settings->speechLanguage(), "auto");
    EXPECT_FALSE(settings->launchAtLogin());
    // Loading writes nothing back but the migration's flag.
    EXPECT_EQ(settings->defaults().keys(), std::vector<std::string>{"migratedToSorvane"});
}

// Bad and good values share one file, so one failure must not discard the rest. The migration flag
// is already set, which keeps the migration out of this test.
TEST_F(SettingsFixture, ValuesThatDoNotDecodeFallBackAndTheOthersStay) {
    // The escaped quotes end up inside the INI value, which makes it JSON text: \"toggle\" reads
    // as the text toggle. A bare true is a Bool and a bare 0 a number, while a bare no comes back
    // as the text no, as the last check shows.
    writeConf("sorvane.conf",
              "[General]\n"
              "migratedToSorvane=true\n"
              "hotkey=\\\"capsLock\\\"\n"
              "historyRetention=\\\"year\\\"\n"
              "appearance=\\\"Dark\\\"\n"
              "sounds=no\n"                      // text, not a Bool
              "learnFromCorrections=0\n"         // a number, not a Bool
              "automaticUpdates=\\\"false\\\"\n" // the text false
              "onboardingStep=\\\"5\\\"\n"       // text, not a number
              "correctShortcut=\\\"nonsense\\\"\n"
              "style=\"@ByteArray({\\\"emoji\\\":\\\"yes\\\"})\"\n" // a switch of the wrong type
              "hotkeyMode=\\\"toggle\\\"\n"
              "developerMode=true\n"
              "speechModel=\\\"whisper-huge.v9\\\"\n" // a model of a later version
              "inputDeviceUID=\\\"alsa_input.usb\\\"\n");
    const auto settings = open();
    EXPECT_EQ(settings->dictationKey(), DictationKey::rightControl);
    EXPECT_EQ(settings->historyRetention(), HistoryRetention::forever_);
    // Raw values are matched exactly: Dark with a capital letter is not accepted.
    EXPECT_EQ(settings->appearance(), Appearance::system);
    EXPECT_TRUE(settings->sounds());
    // A lenient reading would turn 0 into false. Getting true shows that the number was refused
    // and the default used.
    EXPECT_TRUE(settings->learnFromCorrections());
    EXPECT_TRUE(settings->automaticUpdates());
    // Digits inside quotes are not parsed into a number, so the text 5 gives step 0 and not step
    // 5.
    EXPECT_EQ(settings->onboardingStep(), 0);
    EXPECT_EQ(settings->correctShortcut(), std::nullopt);
    EXPECT_EQ(settings->style(), StyleSettings());
    EXPECT_EQ(settings->speechModel().id, "pocketsphinx-en-us");
    // The keys that do decode are kept.
    EXPECT_EQ(settings->dictationKeyMode(), DictationKeyMode::toggle);
    EXPECT_TRUE(settings->developerMode());
    EXPECT_EQ(settings->inputDeviceUID(), "alsa_input.usb");
    // Nothing is rewritten until a property changes.
    EXPECT_EQ(stored("sounds"), json("no"));
}

// The first store is destroyed at the end of its block, so the second can only get its values from
// the file. Each value set differs from its default; one that matched would pass even if it had
// never been saved.
TEST_F(SettingsFixture, EveryPreferenceSurvivesARestart) {
    StyleSettings style;
    style.emoji = true;
    style.setTone(text::Tone::casual, AppCategory::work);
    style.assign("org.gnome.Evolution", AppCategory::email);
    const RecordedShortcut recorded(KeyCodes::c, ModifierBits::control | ModifierBits::option, "C");
    {
        const auto settings = open();
        settings->setDictationKey(DictationKey::rightAlt);
        settings->setDictationKeyMode(DictationKeyMode::toggle);
        settings->setToggleShortcut(GlobalShortcut::off);
        settings->setPasteShortcut(GlobalShortcut::commandShiftV);
        settings->setCorrectShortcut(recorded);
        settings->setLearnFromCorrections(false);
        settings->setSounds(false);
        settings->setMuteMediaWhileDictating(true);
        settings->setAppearance(Appearance::dark);
        settings->setAutomaticUpdates(false);
        settings->setShowPillWhileIdle(true);
        settings->setInputDeviceUID("alsa_input.pci");
        settings->setHistoryRetention(HistoryRetention::week);
        settings->setOnboardingStep(3);
        settings->setOnboardingDone(true);
        settings->setDeveloperMode(true);
        settings->setStyle(style);
        settings->setSpeechModelText("whisper-base.en");
        settings->setSpeechLanguageText("de");
        // Comes after a valid model on purpose: if unknown text reset the setting instead of being
        // ignored, the check after the restart would find the default model and not Whisper
        // base.en.
        settings->setSpeechModelText("whisper-huge.v9"); // unknown: nothing changes
        settings->setSpeechLanguageText("German");       // not a code: nothing changes
    }
    const auto settings = open();
    EXPECT_EQ(settings->dictationKey(), DictationKey::rightAlt);
    EXPECT_EQ(settings->dictationKeyMode(), DictationKeyMode::toggle);
    EXPECT_EQ(settings->toggleShortcut(), GlobalShortcut::off);
    EXPECT_EQ(settings->pasteShortcut(), GlobalShortcut::commandShiftV);
    EXPECT_EQ(settings->correctShortcut(), recorded);
    EXPECT_FALSE(settings->learnFromCorrections());
    EXPECT_FALSE(settings->sounds());
    EXPECT_TRUE(settings->muteMediaWhileDictating());
    EXPECT_EQ(settings->appearance(), Appearance::dark);
    EXPECT_FALSE(settings->automaticUpdates());
    EXPECT_TRUE(settings->showPillWhileIdle());
    EXPECT_EQ(settings->inputDeviceUID(), "alsa_input.pci");
    EXPECT_EQ(settings->historyRetention(), HistoryRetention::week);
    EXPECT_EQ(settings->onboardingStep(), 3);
    EXPECT_TRUE(settings->onboardingDone());
    EXPECT_TRUE(settings->developerMode());
    EXPECT_EQ(settings->style(), style);
    EXPECT_EQ(settings->speechModel().name, "Whisper base.en");
    EXPECT_EQ(settings->speechLanguage(), "de");
    // The stored forms: raw values, real Bools and numbers, the style as data.
    EXPECT_EQ(stored("hotkey"), json("rightOption"));
    EXPECT_EQ(stored("sounds"), json(false));
    EXPECT_EQ(stored("onboardingStep"), json(3));
    // The first half of the condition guards the dereference, since a missing key gives an empty
    // optional.
    ASSERT_TRUE(stored("style") && stored("style")->is_binary());
}

TEST_F(SettingsFixture, WriteBackAndChangeSignals) {
    const auto settings = open();
    QSignalSpy changed(settings.get(), &AppSettings::soundsChanged);
    settings->setSounds(false);
    EXPECT_EQ(changed.count(), 1);

    // Setting the current value still writes it back, without announcing a change.
    settings->defaults().remove("sounds");
    settings->setSounds(false);
    EXPECT_EQ(stored("sounds"), json(false));
    EXPECT_EQ(changed.count(), 1);

    // No correct-last shortcut is stored as "off"; no input device removes the key.
    settings->setCorrectShortcut(std::nullopt);
    EXPECT_EQ(stored("correctShortcut"), json("off"));
    // Stores a device first so that there is a key to remove; without it the check below would
    // pass on a key never written.
    settings->setInputDeviceUID("mic");
    settings->setInputDeviceUID(std::nullopt);
    EXPECT_FALSE(stored("inputDeviceUID"));

    // The raw-value faces QML writes through ignore text that is no raw value.
    QSignalSpy dictationKeyChanged(settings.get(), &AppSettings::dictationKeyChanged);
    // The true result only says that a declared property took the call, not that the text was a
    // valid raw value, so the checks below read the setting back.
    EXPECT_TRUE(settings->setProperty("dictationKey", "rightCommand"));
    EXPECT_EQ(settings->dictationKey(), DictationKey::rightSuper);
    settings->setProperty("dictationKey", "leftShift");
    // The property reads back as raw text, still the one from before leftShift. Two writes with
    // one accepted give a single signal.
    EXPECT_EQ(settings->property("dictationKey").toString(), "rightCommand");
    EXPECT_EQ(dictationKeyChanged.count(), 1);
    settings->setProperty("correctShortcut", "8:6144:C");
    EXPECT_EQ(settings->correctShortcut(), RecordedShortcut::fromRawValue("8:6144:C"));
    settings->setProperty("correctShortcut", "off");
    EXPECT_EQ(settings->correctShortcut(), std::nullopt);
    settings->setProperty("inputDeviceUID", "");
    EXPECT_EQ(settings->inputDeviceUID(), std::nullopt);

    // This is a copy of the style, so editing the map changes nothing until it is written back
    // through setProperty.
    QVariantMap style = settings->property("style").toMap();
    style["formatLists"] = true;
    settings->setProperty("style", style);
    EXPECT_TRUE(settings->style().formatLists);
    style["emoji"] = "yes"; // does not decode
    settings->setProperty("style", style);
    EXPECT_FALSE(settings->style().emoji);
}

// Settings as the former brands' versions left them in their INI files.
TEST_F(SettingsFixture, MigratesTheFormerBrandsPreferencesOnce) {
    writeConf("zefo.conf", "[General]\nhotkey=\\\"rightOption\\\"\nhistoryRetention=\\\"month\\\"\n"
                           "onboardingDone=true\nstyle=\"@ByteArray({\\\"emoji\\\":true})\"\n");
    writeConf("pelna.conf", "[General]\nhotkey=\\\"rightCommand\\\"\nsounds=false\nonboardingStep=2\n");
    {
        const auto settings = open();
        EXPECT_EQ(settings->dictationKey(), DictationKey::rightAlt); // the first former name wins
        EXPECT_FALSE(settings->sounds());
        EXPECT_EQ(settings->historyRetention(), HistoryRetention::month);
        EXPECT_TRUE(settings->onboardingDone());
        EXPECT_EQ(settings->onboardingStep(), 2);
        EXPECT_TRUE(settings->style().emoji);
        EXPECT_EQ(stored("migratedToSorvane"), json(true));
        // A key found in neither former file, so the second start would show it if the migration
        // ran again and overwrote it.
        settings->setDictationKey(DictationKey::menu);
    }
    // A second start copies nothing, even after the former files changed.
    writeConf("zefo.conf", "[General]\nhotkey=\\\"rightOption\\\"\ndeveloperMode=true\n");
    const auto settings = open();
    EXPECT_EQ(settings->dictationKey(), DictationKey::menu);
    EXPECT_FALSE(settings->developerMode());
}

TEST_F(SettingsFixture, ASuiteIsAStoreOfItsOwnWithoutMigration) {
    // The default for sounds is true, so a migration running by mistake would show up as false in
    // either half of this test.
    writeConf("zefo.conf", "[General]\nsounds=false\n");
    env["SORVANE_DEFAULTS_SUITE"] = "tests";
    {
        const auto settings = open();
        EXPECT_TRUE(settings->sounds());
        settings->setDeveloperMode(true);
    }
    EXPECT_EQ(stored("developerMode", "tests"), json(true));
    // Neither the changed value nor the migration flag reached the standard store while the suite
    // was in use.
    EXPECT_FALSE(fs::exists(userDefaults.fileOf("sorvane")));

    // A suite that cannot be opened falls back to the standard store, still without migration.
    env["SORVANE_DEFAULTS_SUITE"] = "../outside";
    const auto settings = open();
    EXPECT_TRUE(settings->sounds());
    settings->setDeveloperMode(true);
    EXPECT_EQ(stored("developerMode"), json(true));
    EXPECT_FALSE(stored("migratedToSorvane"));
    // The stores' files lie one folder below config, so joining ../outside to that folder would
    // have landed exactly here.
    EXPECT_FALSE(fs::exists(config / "outside.conf"));
}

TEST_F(SettingsFixture, EnvironmentOverridesArePersisted) {
    world.addSource(1, "alsa_input.usb-mic", "USB Microphone");
    world.addSource(2, "alsa_input.pci", "Built-in Audio");
    const std::pair<std::string, std::string> cases[] = {
        {"USB Microphone", "alsa_input.usb-mic"},   // by name
        {"alsa_input.pci", "alsa_input.pci"},       // by UID
        {"Bluetooth Headset", "Bluetooth Headset"}, // unknown: the text itself
    };
    // The rounds share one file, so from the second on the override also has to win over the
    // device stored by the round before.
    for (const auto& [given, uid] : cases) {
        env = {{"SORVANE_INPUT_DEVICE", given}};
        // The store is a temporary that is gone when this statement ends, and no setter was
        // called: the value read on the next line was written by opening alone.
        EXPECT_EQ(open()->inputDeviceUID(), uid) << given;
        EXPECT_EQ(stored("inputDeviceUID"), json(uid)) << given;
    }
    // The variable is set but empty, and that is enough: its presence counts, not its text.
    // Assigning the whole map also drops the device override.
    env = {{"SORVANE_SKIP_ONBOARDING", ""}};
    EXPECT_TRUE(open()->onboardingDone());
    EXPECT_EQ(stored("onboardingDone"), json(true));
}

TEST_F(SettingsFixture, LaunchAtLoginMirrorsTheAutostartEntry) {
    {
        const auto settings = open();
        QSignalSpy changed(settings.get(), &AppSettings::launchAtLoginChanged);
        settings->setLaunchAtLogin(true);
        EXPECT_TRUE(settings->launchAtLogin());
        EXPECT_TRUE(fs::exists(config / "autostart/sorvane.desktop"));
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_TRUE(open()->launchAtLogin());
    // The user switched the entry off elsewhere: reading back tells the truth.
    config.write("autostart/sorvane.desktop", "[Desktop Entry]\nExec=/usr/bin/sorvane\nHidden=true\n");
    EXPECT_FALSE(open()->launchAtLogin());
    EXPECT_FALSE(stored("launchAtLogin")); // never a stored preference

    // A registration that fails leaves the property at what the system reports.
    FailingLoginItem failing;
    failing.enabled = true;
    // The item is declared before the store, so it is destroyed after it.
    const auto settings = open(&failing);
    EXPECT_TRUE(settings->launchAtLogin());
    // Changes the system's state without telling the store, whose property was true at opening.
    // The old value and the one requested next are both true, so the false expected at the end can
    // only come from asking the item again after the failure.
    failing.enabled = false;
    settings->setLaunchAtLogin(true);
    // The request reached the item once, and its exception did not leave the setter.
    EXPECT_EQ(failing.attempts, 1);
    EXPECT_FALSE(settings->launchAtLogin());
}
