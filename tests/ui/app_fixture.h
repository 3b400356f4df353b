#pragma once
// The application's real services for the views' tests, in scratch folders: settings, history, rules and
// learned stores, the transcript delivery and the dictation controller over a scripted speech service and
// inserter, an update controller that never starts, the actions over windows that record what they are
// asked, and the fake audio server, workspace and clipboard of the app tests.

#include "app/dictation/DictationController.h"
#include "app/dictation/TranscriptDelivery.h"
#include "app/insertion/insertion_fakes.h"
#include "app/shell/Actions.h"
#include "app/stores/store_fixture.h"
#include "app/update/UpdateController.h"
#include "support/FakeKeyboard.h"
#include "support/FixedLanguage.h"
#include "support/HistoryLoaded.h"

#include <QTest>
#include <fstream>
#include <set>
#include <unordered_set>

namespace sorvane::testing {

// A speech service whose readiness, status and transcript the test sets.
struct ScriptedSpeech : app::SpeechService {
    bool ready = true;
    ipc::ModelStatus status{ipc::ModelStatus::State::ready, 1.0, std::nullopt};
    bool isRestarting = false;
    QString transcript = QStringLiteral("hello there");
    text::SoftBreaks breaks;

    bool isReady() const override { return ready; }
    const ipc::ModelStatus& modelStatus() const override { return status; }
    bool restarting() const override { return isRestarting; }
    QCoro::Task<app::AudioSink> begin() override {
        co_return [](std::span<const std::uint8_t>) {};
    }
    QCoro::Task<QString> finish() override { co_return QString(transcript); }
    void cancel() override {}
    const text::SoftBreaks& lastSoftBreaks() const override { return breaks; }
};

struct RecordingInserter : app::Inserter {
    std::vector<QString> inserted;
    QCoro::Task<core::InsertionOutcome> insert(QString text, text::KeepCasing) override {
        inserted.push_back(text);
        co_return core::InsertionOutcome::inserted("Editor");
    }
    platform::ElementPtr focusedElement() override { return nullptr; }
};

struct SilentSounds : platform::SoundPlayer {
    void play(const std::string&) override {}
};

struct SilentOutput : core::OutputDevice {
    bool isMuted() override { return false; }
    bool isPlaying() override { return false; }
    void setMuted(bool) override {}
};

inline const std::optional<std::unordered_set<std::string>>& noWordList() {
    static const std::optional<std::unordered_set<std::string>> none;
    return none;
}

// Windows that remember what they were asked to show.
struct RecordingWindows : app::WindowHost {
    std::vector<app::AppWindow> shown;
    std::vector<app::MainSection> sections;
    std::set<app::AppWindow> visible;
    int beeps = 0;
    void show(app::AppWindow window) override {
        shown.push_back(window);
        visible.insert(window);
    }
    void close(app::AppWindow window) override { visible.erase(window); }
    bool isVisible(app::AppWindow window) const override { return visible.count(window) > 0; }
    void selectSection(app::MainSection section) override { sections.push_back(section); }
    void showCorrectLast(const QString&, std::function<void(std::optional<QString>)>) override {
        show(app::AppWindow::correctLast);
    }
    void beep() override { ++beeps; }
};

// The updater of an installation the package manager owns: it cannot start, and says why.
struct SystemInstallationUpdater : app::SoftwareUpdater {
    static constexpr const char* reason =
        "Installed by the system in /usr/lib/sorvane: updates come from your package manager.";
    std::optional<app::UpdaterError> start() override {
        return app::UpdaterError(app::UpdaterError::Kind::start, reason);
    }
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdatesInBackground() override {}
    void checkForUpdates() override {}
};

class AppFixture : public StoreFixture {
protected:
    ScriptedSpeech speech;
    FixedLanguage nl;
    app::HistoryStore history{settings, data.path()};
    app::RulesStore rules{data.path()};
    app::LearnedStore learned{nl, noWordList, data.path()};
    RecordingInserter inserter;
    FakeWorkspace workspace;
    FakeClipboard clipboard;
    SilentSounds sounds;
    app::TranscriptDelivery delivery{app::TranscriptDelivery::Services{history, rules, learned, settings,
                                                                       inserter, workspace, clipboard, nl}};
    app::DictationController dictation{app::DictationController::Services{
        speech, delivery, settings, sounds, std::make_shared<FakeSystem>(world),
        std::make_unique<FakeKeyboardHook>(), [] { return std::make_unique<SilentOutput>(); }}};
    app::UpdateController updates{updateInputs()};
    RecordingWindows windows;
    app::Actions actions{app::Actions::Targets{dictation, delivery, updates, settings}};

    AppFixture() {
        settle(history);
        actions.setWindows(&windows);
        world.addSource(1, "usb_mic", "USB Microphone");
        world.addSource(2, "desk_mic", "Desk Microphone");
        world.defaultName = "usb_mic";
    }

    static app::UpdateController::Inputs updateInputs() {
        app::UpdateController::Inputs in;
        in.currentVersion = QStringLiteral("0.1.0");
        in.environment = QProcessEnvironment();
        return in;
    }
    // An update controller of a system installation, started.
    static std::unique_ptr<app::UpdateController> systemInstallationUpdates() {
        auto in = updateInputs();
        in.makeUpdater = [](app::UpdaterDriver&) { return std::make_unique<SystemInstallationUpdater>(); };
        auto controller = std::make_unique<app::UpdateController>(in);
        controller->start();
        return controller;
    }

    // Writes a history file with these entries (newest first) into the data folder, for a store made after.
    void writeHistory(const std::vector<core::HistoryEntry>& entries) {
        core::HistoryFile file{{entries.begin(), entries.end()}};
        std::ofstream(data.path() / "history.json") << file.encoded();
    }
};

} // namespace sorvane::testing
