// The rules and learned stores: editing and persisting, import and export, learning from a corrected
// transcript, and the files they must not lose.

#include "app/stores/LearnedStore.h"
#include "app/stores/RulesStore.h"
#include "core/base/DataFiles.h"
#include "store_fixture.h"
#include "support/FixedLanguage.h"

#include <QSignalSpy>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace app = sorvane::app;
namespace platform = sorvane::platform;
namespace text = sorvane::text;
namespace st = sorvane::testing;
using namespace sorvane::core;
using app::LearnedStore;
using app::RulesStore;
using st::CapturedLog;
namespace fs = std::filesystem;

namespace {

// A new snippet with a fresh id.
Snippet snippet(std::string cue, std::string expansion) {
    // The random id makes each call a new snippet to the store, even when cue and expansion
    // repeat. To replace a snippet, keep the returned value and save it again.
    return {Uuid::random(), std::move(cue), std::move(expansion)};
}

// Knows the words it is given (lower-cased), like a spell checker with a small dictionary.
struct SmallDictionary : st::FixedLanguage {
    std::set<std::string> known;
    bool isKnownWord(const icu::UnicodeString& word) const override {
        std::string utf8;
        // Only the asked word is lower-cased, so the entries of known must be lower case already:
        // "Kubernetes" is found under "kubernetes". toUTF8String appends to the buffer, which is
        // why it starts out empty.
        return known.count(icu::UnicodeString(word).toLower().toUTF8String(utf8)) > 0;
    }
};

// Each call of rules() or learned() builds a new store over the same scratch folder, so a second
// call acts as a restart and reads what an earlier store wrote. The learned store's callback
// captures the fixture, so no store may outlive the test.
class RulesFixture : public st::StoreFixture {
protected:
    fs::path home() const { return data / "Sorvane"; }
    std::unique_ptr<RulesStore> rules() { return std::make_unique<RulesStore>(home()); }
    std::unique_ptr<LearnedStore> learned() {
        return std::make_unique<LearnedStore>(
            language,
            [this]() -> const std::optional<std::unordered_set<std::string>>& {
                // Counts how often the store asks for the list, which lets a test show that it is
                // fetched late and then kept.
                ++wordListReads;
                return lowercaseWords;
            },
            home());
    }

    SmallDictionary language;
    // "Apple pie" is taken for plain capitalising because both words are here; "kubernetes" is
    // absent, so its capital can be learned. An unset optional means there is no list at all,
    // which is not the same as an empty one.
    std::optional<std::unordered_set<std::string>> lowercaseWords =
        std::unordered_set<std::string>{"apple", "pie"};
    int wordListReads = 0;
};

} // namespace

TEST_F(RulesFixture, SnippetsAndWordsAreEditedAndPersisted) {
    const auto store = rules();
    QSignalSpy changed(store.get(), &RulesStore::rulesChanged);
    Snippet address = snippet("my address", "12 Harbour Road");
    store->save(address);
    store->save(snippet("my signature", "Best,\nAnna"));
    address.expansion = "14 Harbour Road";
    store->save(address); // same id: replaced in place
    EXPECT_EQ(store->rules().snippets.size(), 2u);
    EXPECT_EQ(store->rules().snippets[0].expansion, "14 Harbour Road");
    // Read straight from disk with no persist() before it, so save() itself must have written the
    // file.
    EXPECT_EQ(TextRules::read(store->url()), store->rules());

    TextRules edited = store->rules();
    edited.save(DictionaryEntry{Uuid::random(), "Kubernetes", {"cooper netties"}});
    store->setRules(edited);
    store->persist();
    // A second store loads the file afresh, so this compares what was written and not what the
    // first store holds in memory.
    EXPECT_EQ(rules()->rules(), edited);

    // With the file gone, only a rewrite by the next call can bring it back.
    fs::remove(store->url());
    store->deleteWord(Uuid::random()); // an unknown id still rewrites the file
    EXPECT_TRUE(fs::exists(store->url()));
    store->deleteWord(edited.dictionary[0].id);
    store->deleteSnippet(address.id);
    EXPECT_TRUE(TextRules::read(store->url()).dictionary.empty());
    EXPECT_EQ(TextRules::read(store->url()).snippets.size(), 1u);
    EXPECT_EQ(store->property("snippets").toList().size(), 1);
    EXPECT_EQ(store->property("snippets").toList()[0].toMap()["cue"], "my signature");
    // Three saves, setRules and the deletion of a known word and a known snippet make six. The
    // bound is a minimum, so the other calls may signal as well.
    EXPECT_GE(changed.count(), 6);
}

TEST_F(RulesFixture, ImportAndExport) {
    const auto store = rules();
    store->save(snippet("my address", "12 Harbour Road"));
    const auto exported = data / "Sorvane words and snippets.json";
    store->exportTo(exported);
    EXPECT_EQ(TextRules::read(exported), store->rules());

    TextRules incoming;
    // Two of these four entries are taken, "Grafana" and "my phone". The blank word and the
    // one-word cue "address" are dropped, so the file ends with one word and two snippets,
    // counting the one saved earlier.
    incoming.dictionary.push_back({Uuid::random(), "  ", {}});
    incoming.dictionary.push_back({Uuid::random(), "Grafana", {"graph ana"}});
    incoming.snippets.push_back(snippet("address", "too short a cue"));
    incoming.snippets.push_back(snippet("my phone", "0123 456"));
    incoming.save(data / "import.json");
    EXPECT_EQ(store->importFrom(data / "import.json"), 2);
    EXPECT_EQ(TextRules::read(store->url()).dictionary.size(), 1u);
    EXPECT_EQ(TextRules::read(store->url()).snippets.size(), 2u);

    // Undecodable content and an absent file raise different exceptions, and neither may leave the
    // rules partly changed.
    data.write("broken.json", "{");
    const TextRules before = store->rules();
    EXPECT_THROW(store->importFrom(data / "broken.json"), RulesDecodingError);
    EXPECT_THROW(store->importFrom(data / "missing.json"), fs::filesystem_error);
    EXPECT_EQ(store->rules(), before);
}

TEST_F(RulesFixture, DamagedFilesAreSetAsideAndLogged) {
    fs::create_directories(home());
    // Both files are well-formed JSON, so it is their content that is refused: one has a
    // dictionary but no snippets, the other a number in its forgotten list.
    data.write("Sorvane/rules.json", R"({"dictionary": []})");
    data.write("Sorvane/learned.json", R"({"entries": [], "forgotten": [3]})");
    CapturedLog log;
    EXPECT_EQ(rules()->rules(), TextRules());
    EXPECT_EQ(learned()->learned(), LearnedCorrections());
    ASSERT_EQ(CapturedLog::lines().size(), 2u);
    // rfind with position 0 is a starts-with test; what follows "corrupt-" is left open.
    EXPECT_EQ(CapturedLog::lines()[0].rfind("Sorvane: rules.json unreadable, kept as rules.json.corrupt-", 0),
              0u);
    EXPECT_EQ(
        CapturedLog::lines()[1].rfind("Sorvane: learned.json unreadable, kept as learned.json.corrupt-", 0),
        0u);
    // The damaged file is moved aside, not copied, so nothing remains under the old name.
    EXPECT_FALSE(fs::exists(home() / "rules.json"));
}

// A rules or learned file that is there but cannot be read (a sync tool holding it, a FIFO, a link that
// loops) is reported and never replaced by the next save.
TEST_F(RulesFixture, FilesThatCannotBeReadAreNeverReplaced) {
    fs::create_directories(home());
    // Opening a FIFO that has no writer normally blocks, so the store must notice the file type
    // without waiting on it. The link made next points to itself, so resolving it fails.
    ASSERT_EQ(::mkfifo((home() / "rules.json").c_str(), 0600), 0);
    ::symlink("learned.json", (home() / "learned.json").c_str());
    CapturedLog log;
    const auto rulesStore = rules();
    const auto learnedStore = learned();
    EXPECT_FALSE(rulesStore->problem().isEmpty());
    EXPECT_FALSE(learnedStore->problem().isEmpty());

    rulesStore->save(snippet("my address", "12 Harbour Road"));
    learnedStore->learn("we deploy on cooper netties", "we deploy on Kubernetes");
    EXPECT_EQ(rulesStore->rules().snippets.size(), 1u); // kept in memory
    EXPECT_EQ(learnedStore->learned().entries.size(), 1u);
    // Writing a temporary file and renaming it over the target would succeed here and destroy both
    // entries, so their types are checked. is_symlink looks at the link itself and doesn't follow
    // it.
    EXPECT_TRUE(fs::is_fifo(home() / "rules.json"));
    EXPECT_TRUE(fs::is_symlink(home() / "learned.json"));

    const auto& lines = CapturedLog::lines();
    // Two lines come from loading and two from the refused saves, in the order the calls were
    // made.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Sorvane: rules.json can't be read (not a regular file); it is left as it is");
    EXPECT_EQ(lines[1].rfind("Sorvane: learned.json can't be read (", 0), 0u);
    EXPECT_EQ(lines[2], "Sorvane: could not save rules: rules.json couldn't be read when Sorvane started, so "
                        "it is not replaced");
    EXPECT_EQ(lines[3].rfind("Sorvane: couldn't save learned.json: ", 0), 0u);
}

// A rules or learned-corrections file past any real one's size is refused before it is read (decoding
// 100 MB took seconds and gigabytes), said so, and never replaced; importing it is refused the same way.
TEST_F(RulesFixture, AFileTooLargeIsRefusedWithAMessageAndKept) {
    fs::create_directories(home());
    for (const char* name : {"rules.json", "learned.json"}) {
        // The stream is a temporary in its own statement, so its byte is written and the file
        // closed before the size is stretched.
        const fs::path file = home() / name;
        { std::ofstream(file) << "{"; }
        // One byte over the limit is the smallest size that must be refused. Both files get the
        // rules limit while the last check uses the learned one, so the test also needs the two
        // limits to be equal.
        fs::resize_file(file, TextRules::maxFileBytes + 1); // sparse: nothing is really written
    }
    CapturedLog log;
    const auto store = rules();
    EXPECT_EQ(store->problem(),
              "rules.json can't be read (it is larger than 32 MB), so Sorvane doesn't save over it.");
    EXPECT_TRUE(store->rules().dictionary.empty());
    store->save(snippet("brb", "be right back"));
    EXPECT_EQ(fs::file_size(home() / "rules.json"), TextRules::maxFileBytes + 1);
    // Refused for size, the import throws the same type as for an absent file and not a decoding
    // error, since nothing was decoded.
    EXPECT_THROW(store->importFrom(home() / "rules.json"), fs::filesystem_error);

    const auto corrections = learned();
    EXPECT_EQ(corrections->problem(),
              "learned.json can't be read (it is larger than 32 MB), so Sorvane doesn't save over it.");
    corrections->learn("we deploy on cooper netties today", "we deploy on Kubernetes today");
    EXPECT_EQ(fs::file_size(home() / "learned.json"), LearnedCorrections::maxFileBytes + 1);
}

TEST_F(RulesFixture, SaveFailuresAreLoggedAndTheRulesStay) {
    // A plain file at the folder's path makes every save below it fail with "Not a directory".
    data.write("Sorvane", "a file where the data folder should be");
    CapturedLog log;
    const auto store = rules();
    store->save(snippet("my address", "12 Harbour Road"));
    EXPECT_EQ(store->rules().snippets.size(), 1u);
    // The only line comes from the save, so loading from a place with no rules file is silent.
    ASSERT_EQ(CapturedLog::lines().size(), 1u);
    EXPECT_EQ(CapturedLog::lines()[0], "Sorvane: could not save rules: Not a directory");
    EXPECT_EQ(store->problem(), "rules.json couldn't be saved: Not a directory.");
}

TEST_F(RulesFixture, LearnsFromACorrectedTranscript) {
    language.known = {"we", "deploy", "on", "today", "i", "met", "him", "her", "apple", "pie"};
    const auto store = learned();
    QSignalSpy changed(store.get(), &LearnedStore::learnedChanged);

    // The words shared at both ends are left out: "we deploy on" and "today" match, which leaves
    // "cooper netties" against "Kubernetes".
    const auto entry = store->learn("we deploy on cooper netties today", "we deploy on Kubernetes today");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->heard, "cooper netties");
    EXPECT_EQ(entry->written, "Kubernetes");
    EXPECT_EQ(LearnedCorrections::read(store->url()), store->learned());
    EXPECT_EQ(wordListReads, 0); // not needed yet

    // "him" and "her" are both known to the spell checker, so the change teaches nothing.
    EXPECT_FALSE(store->learn("I met him", "I met her"));  // ordinary words: rewording
    EXPECT_FALSE(store->learn("apple pie", "Apple pie"));  // a lower-case dictionary word
    EXPECT_TRUE(store->learn("kubernetes", "Kubernetes")); // not in the lower-case word list

    // Three fixes are written one by one; the last one's entry is given.
    const auto last =
        store->learn("graph ana and cuber nettis and post gress", "Grafana and Kubernetes and Postgres");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->written, "Postgres");
    // New entries go to the end of the list, so the last correction in the sentence is also the
    // last one in the file.
    EXPECT_EQ(LearnedCorrections::read(store->url()).entries.back(), *last);
    EXPECT_EQ(wordListReads, 1); // read on the first case-only change, then kept
    // One for "cooper netties", one for "kubernetes" and three for the last sentence. The two
    // refused corrections send no signal.
    EXPECT_EQ(changed.count(), 5);

    // Removing an entry also records it under forgotten, and that record turns away the same pair
    // on the next line.
    store->remove(last->id); // forgotten: never learned again
    EXPECT_FALSE(store->learn("post gress", "Postgres"));
    EXPECT_EQ(LearnedCorrections::read(store->url()).forgotten.size(), 1u);
}

TEST_F(RulesFixture, WithoutTheWordListTheSpellCheckerDecides) {
    lowercaseWords.reset();
    language.known = {"kubernetes"};
    // With no list, a word the spell checker knows counts as ordinary, so its capital isn't
    // learned. That leaves nothing stored to influence the second store below.
    EXPECT_FALSE(learned()->learn("kubernetes", "Kubernetes")); // the spell checker knows it
    language.known = {};
    EXPECT_TRUE(learned()->learn("kubernetes", "Kubernetes"));
}

TEST_F(RulesFixture, FilesArePrivate) {
    const auto store = rules();
    // The folder doesn't exist yet, so this save creates it as well as the file, and both modes
    // are the store's own doing.
    store->save(snippet("my address", "12 Harbour Road"));
    struct stat folder {
    }, saved{};
    ASSERT_EQ(::stat(home().c_str(), &folder), 0);
    ASSERT_EQ(::stat(store->url().c_str(), &saved), 0);
    // The mask keeps the permission bits only: the owner may enter and list the folder and read
    // and write the file, and nobody else has access.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(saved.st_mode & 0777, 0600u);
}
