// The user's rules: applying them, protected words, saving entries, importing, and the rules file.

#include "core/rules/TextRules.h"
#include "support/TempFolder.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace sorvane::core;
using namespace sorvane::text;
using sorvane::testing::S;
using sorvane::testing::TempFolder;
using sorvane::testing::U;

namespace {

// Checks the user's rules from start to end: applying them to text, collecting the words whose
// casing is protected, saving and importing entries, and storing everything as JSON. The small
// builders above the tests fill in entries without setting an id, while fileRules uses fixed ids
// so that it can be compared with the rulesFile text. The file tests each work in a TempFolder and
// tell apart load, which sets a damaged file aside and returns empty rules, from read and decode,
// which throw. The last test covers the UUID text form that these files depend on.
DictionaryEntry entry(const std::string& word, std::vector<std::string> soundsLike = {}) {
    DictionaryEntry e;
    e.word = word;
    e.soundsLike = std::move(soundsLike);
    return e;
}

Snippet snippet(const std::string& cue, const std::string& expansion) {
    Snippet s;
    s.cue = cue;
    s.expansion = expansion;
    return s;
}

Uuid id(const char* text) {
    return *Uuid::parse(text);
}

// Sorted by byte value so the comparison doesn't depend on the order words() gives. Capitals come
// before lower-case letters, which puts "Road" ahead of "gif".
std::vector<std::string> sorted(const KeepCasing& keep) {
    std::vector<std::string> out;
    for (const auto& w : keep.words())
        out.push_back(S(w));
    std::sort(out.begin(), out.end());
    return out;
}

// A rules file as written: one entry and one two-line snippet.
const char* const rulesFile = R"({
  "dictionary" : [
    {
      "id" : "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
      "soundsLike" : [
        "cooper netties",
        "a\/b"
      ],
      "word" : "Kubernetes"
    }
  ],
  "snippets" : [
    {
      "cue" : "my signature",
      "expansion" : "Best,\nAnna \"AB\" Berg",
      "id" : "0A1B2C3D-4E5F-4071-8899-AABBCCDDEEFF"
    }
  ]
})";

// Must describe the same data as rulesFile. The first id is given in lower case here and in upper
// case there, so the save test also shows that ids are written in upper case.
TextRules fileRules() {
    TextRules rules;
    rules.dictionary.push_back(
        {id("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), "Kubernetes", {"cooper netties", "a/b"}});
    rules.snippets.push_back(
        {id("0A1B2C3D-4E5F-4071-8899-AABBCCDDEEFF"), "my signature", "Best,\nAnna \"AB\" Berg"});
    return rules;
}

} // namespace

TEST(TextRules, ApplyOrderDictionaryLearnedSnippets) {
    TextRules rules;
    rules.dictionary = {entry("Kubernetes", {"cooper netties"})};
    rules.snippets = {snippet("deploy note", "Deployed to Kubernetes.")};
    LearnedCorrections learned;
    learned.record({"jon", "John"}, LearnedCorrections::Source::otherApp, Date{1});
    // This heard text is also the key of the user's own word. "cooper netties" first gives
    // "Kubernetes", whose key now leads on to "Kubes".
    learned.record({"kubernetes", "Kubes"}, LearnedCorrections::Source::otherApp, Date{2});

    // The user's own word comes first in the map, the learned one for the same key replaces it.
    EXPECT_EQ(S(rules.applyDictionary(U("ask jon about cooper netties"), learned)), "ask John about Kubes");
    // Snippets run after the dictionary and their expansion isn't looked up again. That is why
    // "Kubernetes" stays as it is here, although the learned entry would turn it into "Kubes".
    EXPECT_EQ(S(rules.apply(U("jon said deploy note"), learned)), "John said Deployed to Kubernetes.");
    EXPECT_EQ(S(rules.apply(U("jon said deploy note"))), "jon said Deployed to Kubernetes.");
    // The dictionary built once gives the same results.
    const auto compiled = rules.compiledDictionary(learned);
    EXPECT_EQ(S(compiled.apply(U("ask jon about cooper netties"))), "ask John about Kubes");
    EXPECT_EQ(S(rules.apply(U("jon said deploy note"), compiled)), "John said Deployed to Kubernetes.");
}

TEST(TextRules, KeepCasing) {
    TextRules rules;
    // Dictionary words are protected as entered: "New York City" stays one phrase, and "gif"
    // counts although it has no capital.
    rules.dictionary = {entry("iPhone"), entry("New York City"), entry("gif")};
    // Expansions are split into words and only those with a capital are kept, so "12" and
    // everything in "all lower" drop out.
    rules.snippets = {snippet("my address", "12 Harbour Road, O'Neil-Street"), snippet("ok ok", "all lower")};
    EXPECT_EQ(
        sorted(rules.keepCasing()),
        (std::vector<std::string>{"Harbour", "New York City", "O'Neil-Street", "Road", "gif", "iPhone"}));

    LearnedCorrections learned;
    learned.record({"cooper netties", "Kubernetes cluster"}, LearnedCorrections::Source::sorvane, Date{});
    learned.record({"teh", "the"}, LearnedCorrections::Source::sorvane, Date{});
    const auto withLearned = sorted(rules.keepCasing(learned));
    // The six words from above plus "Kubernetes". Learned text is split like an expansion, so
    // "cluster" and "the" add nothing.
    EXPECT_EQ(withLearned.size(), 7u);
    EXPECT_TRUE(rules.keepCasing(learned).contains(U("Kubernetes")));
    EXPECT_FALSE(rules.keepCasing(learned).contains(U("cluster")));
    // The lookup is exact about case.
    EXPECT_FALSE(rules.keepCasing(learned).contains(U("kubernetes")));
}

TEST(TextRules, SaveReplacesMergesOrAppends) {
    TextRules rules;
    rules.dictionary = {entry("iPhone", {"eye phone"}), entry("Kubernetes")};
    const Uuid iphoneId = rules.dictionary[0].id;

    // The entry has another id but the same word apart from case, so it merges into the existing
    // one. The old id stays, the new spelling wins, and "Eye Phone" is dropped as a repeat of "eye
    // phone" while "i phone" is added.
    rules.save(entry("iphone", {"Eye Phone", "i phone"}));
    ASSERT_EQ(rules.dictionary.size(), 2u);
    EXPECT_EQ(rules.dictionary[0].id, iphoneId);
    EXPECT_EQ(rules.dictionary[0].word, "iphone");
    EXPECT_EQ(rules.dictionary[0].soundsLike, (std::vector<std::string>{"eye phone", "i phone"}));

    // With a matching id the entry is replaced as a whole, even though the word itself is
    // different.
    DictionaryEntry replaced{rules.dictionary[1].id, "K8s", {}};
    rules.save(replaced);
    EXPECT_EQ(rules.dictionary[1], replaced);

    rules.save(entry("Grafana"));
    EXPECT_EQ(rules.dictionary.size(), 3u);
    EXPECT_EQ(rules.dictionary[2].word, "Grafana");
}

TEST(TextRules, CueTaken) {
    TextRules rules;
    rules.snippets = {snippet("My  Address", "x"), snippet("sign off", "y")};
    EXPECT_TRUE(rules.cueTaken("my address"));
    EXPECT_TRUE(rules.cueTaken(" MY\taddress "));
    // Leaving out the snippet's own id is what allows it to be saved again under an unchanged cue.
    EXPECT_FALSE(rules.cueTaken("my address", rules.snippets[0].id));
    EXPECT_FALSE(rules.cueTaken("my addresses"));
    // The key is lower case, trimmed at both ends, with each run of whitespace, line breaks
    // included, turned into one space. Cues are taken when their keys are equal, so "my addresses"
    // above is free.
    EXPECT_EQ(TextRules::cueKey("  My \n ADDRESS  "), "my address");
}

TEST(TextRules, ImportingCountsSkippedEntries) {
    TextRules rules;
    rules.dictionary = {entry("iPhone")};
    rules.snippets = {snippet("my address", "old")};
    const Uuid keptSnippetId = rules.snippets[0].id;

    TextRules other;
    // The blank word is skipped, "Grafana" is trimmed and added, and "IPHONE" merges into the
    // existing "iPhone".
    other.dictionary = {entry("  \n "), entry("  Grafana\t", {"graph ana"}), entry("IPHONE", {"eye phone"})};
    // "home" is skipped for having one word and "sign off" for its blank expansion. "thank you" is
    // a common phrase, which only earns a warning in the editor, so it is imported.
    other.snippets = {snippet("home", "x"), snippet("My Address", "12 Harbour Road"),
                      snippet("sign off", "  \n"), snippet("thank you", "Thanks!")};
    const Uuid importedId = other.snippets[1].id;

    // One blank word, one short cue and one blank expansion make three. Entries that merge or
    // replace an existing one don't count as skipped.
    EXPECT_EQ(rules.importing(other), 3);
    ASSERT_EQ(rules.dictionary.size(), 2u);
    EXPECT_EQ(rules.dictionary[0].word, "IPHONE");
    EXPECT_EQ(rules.dictionary[0].soundsLike, std::vector<std::string>{"eye phone"});
    EXPECT_EQ(rules.dictionary[1].word, "Grafana");
    ASSERT_EQ(rules.snippets.size(), 2u);
    // An imported snippet with a taken cue replaces the old one in its place, id included, unlike
    // a local save of a dictionary word, which keeps the old id.
    EXPECT_EQ(rules.snippets[0].id, importedId);
    EXPECT_NE(rules.snippets[0].id, keptSnippetId);
    EXPECT_EQ(rules.snippets[0].expansion, "12 Harbour Road");
    EXPECT_EQ(rules.snippets[1].cue, "thank you");

    EXPECT_EQ(TextRules::skippedMessage(1), "1 entry wasn't imported");
    EXPECT_EQ(TextRules::skippedMessage(2), "2 entries weren't imported");
}

TEST(TextRulesFile, WritesThePrettyPrintedSortedForm) {
    TempFolder folder;
    const auto file = folder / "nested/deeper/rules.json";
    fileRules().save(file);
    EXPECT_EQ(folder.read("nested/deeper/rules.json"), rulesFile);
    // Empty lists stay on one line, and there is no newline at the end.
    EXPECT_EQ(TextRules().encoded(), "{\n  \"dictionary\" : [],\n  \"snippets\" : []\n}");
}

TEST(TextRulesFile, ReadsUuidsInEitherCaseAndIgnoresUnknownKeys) {
    TempFolder folder;
    nlohmann::json json = nlohmann::json::parse(rulesFile);
    json["extra"] = 1;
    json["dictionary"][0]["id"] = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
    json["dictionary"][0]["note"] = "ignored";
    folder.write("rules.json", json.dump());
    EXPECT_EQ(TextRules::load(folder / "rules.json"), fileRules());
    EXPECT_EQ(folder.names(), std::vector<std::string>{"rules.json"});
}

TEST(TextRulesFile, RoundTripsAndReplacesAtomically) {
    TempFolder folder;
    TextRules rules = fileRules();
    // Covers accents, a character outside the basic plane, a backslash, a slash, a tab and a
    // control character, each of which must survive writing and reading.
    rules.snippets.push_back(snippet("emoji test", "\u00e9t\u00e9 \U0001F600 \\ / \t \x01"));
    rules.save(folder / "rules.json");
    ::chmod((folder / "rules.json").c_str(), 0644);
    rules.dictionary.push_back(entry("Grafana"));
    // The file was just opened up to 0644. Saving over it shows that the 0600 checked below is set
    // anew and not carried over from the old file.
    rules.save(folder / "rules.json");
    EXPECT_EQ(TextRules::load(folder / "rules.json"), rules);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"rules.json"}); // no temporary file left
    // The user's words are private: a rewrite leaves the file readable by its owner only.
    struct stat info {};
    ASSERT_EQ(::stat((folder / "rules.json").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(TextRulesFile, DamagedFilesAreSetAside) {
    // A valid document, used below with something appended, so that only the extra text can be the
    // reason for rejection. The row with a NUL passes its length of 8, because a plain C string
    // would end at the NUL and append nothing.
    const std::string good = rulesFile;
    // An unknown key is normally ignored, but invalid UTF-8 inside one still rejects the file. The
    // bad id has all 32 digits and lacks only the dashes.
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{\"dictionary\": ["},
        {"missing snippets", R"({"dictionary": []})"},
        {"array at top", "[]"},
        {"word of wrong type",
         R"({"dictionary": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "word": 3, "soundsLike": []}], "snippets": []})"},
        {"variant of wrong type",
         R"({"dictionary": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "word": "x", "soundsLike": [1]}], "snippets": []})"},
        {"missing cue",
         R"({"dictionary": [], "snippets": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "expansion": "x"}]})"},
        {"bad id",
         R"({"dictionary": [], "snippets": [{"id": "E621E1F8C36C495A93FC0C247A3E6E5F", "cue": "a b", "expansion": "x"}]})"},
        {"invalid UTF-8", "{\"dictionary\": [], \"snippets\": [], \"x\": \"\xff\"}"},
        {"empty file", ""},
        {"trailing NUL and garbage", good + std::string("\0garbage", 8)},
        {"a second document", good + "{}"},
    };
    for (const auto& [name, contents] : cases) {
        TempFolder folder;
        folder.write("rules.json", contents);
        EXPECT_EQ(TextRules::load(folder / "rules.json"), TextRules()) << name;
        const auto names = folder.names();
        ASSERT_EQ(names.size(), 1u) << name;
        EXPECT_EQ(names[0].rfind("rules.json.corrupt-", 0), 0u) << name;
        EXPECT_EQ(folder.read(names[0]), contents) << name;
        // The same contents make decode throw, while load above turned them into empty rules.
        EXPECT_THROW(TextRules::decode(contents), RulesDecodingError) << name;
    }
}

TEST(TextRulesFile, MissingFileGivesEmptyRulesAndReadReportsIt) {
    TempFolder folder;
    EXPECT_EQ(TextRules::load(folder / "rules.json"), TextRules());
    EXPECT_TRUE(folder.names().empty());
    // Unlike load, read reports a missing file, and with a different exception from the one for
    // damaged contents, so a caller can tell the two apart.
    EXPECT_THROW(TextRules::read(folder / "rules.json"), std::filesystem::filesystem_error);
    folder.write("bad.json", "[]");
    EXPECT_THROW(TextRules::read(folder / "bad.json"), RulesDecodingError);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"bad.json"}); // read never moves a file
}

TEST(TextRulesFile, SaveFailureLeavesTheOldFile) {
    TempFolder folder;
    folder.write("blocker", "a file where a folder is needed");
    // The parent of the target is a regular file, so the folder can't be created and the save has
    // to fail.
    EXPECT_THROW(fileRules().save(folder / "blocker/rules.json"), std::filesystem::filesystem_error);
    EXPECT_EQ(folder.read("blocker"), "a file where a folder is needed");
}

TEST(Uuid, ParsesEitherCaseAndWritesUpperCase) {
    const auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // In order: empty, no dashes, one digit short, a letter that isn't hexadecimal, an underscore
    // in place of a dash, and surrounding braces.
    for (const char* bad : {"", "e621e1f8c36c495a93fc0c247a3e6e5f", "e621e1f8-c36c-495a-93fc-0c247a3e6e5",
                            "g621e1f8-c36c-495a-93fc-0c247a3e6e5f", "e621e1f8-c36c-495a-93fc_0c247a3e6e5f",
                            "{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    const Uuid a = Uuid::random(), b = Uuid::random();
    EXPECT_NE(a, b);
    // Index 14 is the first digit of the third group, after 8 + 1 + 4 + 1 characters. It holds the
    // UUID version, and 4 means random.
    EXPECT_EQ(a.string()[14], '4');
    EXPECT_EQ(Uuid::parse(a.string()), a);
}
