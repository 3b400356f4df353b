// Recording and forgetting learned corrections, their dictionary form, and the learned-corrections file.

#include "core/rules/LearnedCorrections.h"
#include "support/TempFolder.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sorvane::core;
using namespace sorvane::text;
using sorvane::testing::TempFolder;

namespace {

// Checks how heard and written pairs are recorded, replaced and forgotten in memory, then how they
// are saved as JSON and loaded back. The in-memory tests call record and remove and inspect the
// entries list and the forgotten set. The file tests save and load in a fresh TempFolder and
// compare with learnedFile or fileCorrections. Those two fixtures describe the same data, so
// changing one means changing the other.
constexpr auto otherApp = LearnedCorrections::Source::otherApp;

// The parse result is dereferenced without a check, so the text must be a well-formed UUID.
Uuid id(const char* text) {
    return *Uuid::parse(text);
}

// Compared byte for byte with what save writes: keys in alphabetical order, a space on both sides
// of the colon, "/" escaped as "\/", the arrow as plain UTF-8 and no newline at the end.
const char* const learnedFile = R"({
  "entries" : [
    {
      "date" : 787000000.25,
      "heard" : "cooper netties",
      "id" : "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
      "written" : "Kubernetes"
    }
  ],
  "forgotten" : [
    "a\/b → c",
    "teh → the"
  ]
})";

LearnedCorrections fileCorrections() {
    LearnedCorrections learned;
    learned.entries.push_back(
        {id("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "cooper netties", "Kubernetes", Date{787000000.25}});
    // Listed in the opposite order to the file on purpose or not, the result is the same: the set
    // sorts its strings, so "a/b" comes out before "teh".
    learned.forgotten = {"teh \u2192 the", "a/b \u2192 c"};
    return learned;
}

} // namespace

TEST(LearnedCorrections, RecordReplacesTheSameHeardWords) {
    LearnedCorrections learned;
    const auto first = learned.record({"cooper netties", "Kubernetes"}, otherApp, Date{10});
    ASSERT_TRUE(first);
    learned.record({"jon", "Jon"}, otherApp, Date{11});
    const auto second =
        learned.record({"Cooper Netties", "Kubernetes!"}, LearnedCorrections::Source::sorvane, Date{12});
    ASSERT_TRUE(second);
    EXPECT_NE(first->id, second->id);
    ASSERT_EQ(learned.entries.size(), 2u);
    // The heard words match without regard to case, so the old entry is taken out and the new one
    // goes to the end with a fresh id. That moves "jon" from index 1 to index 0.
    EXPECT_EQ(learned.entries[0].heard, "jon");
    EXPECT_EQ(learned.entries[1], *second);
    EXPECT_EQ(second->heard, "Cooper Netties");
    EXPECT_EQ(second->written, "Kubernetes!");
    EXPECT_EQ(second->date, Date{12});
}

TEST(LearnedCorrections, ForgottenPairsAreNeverLearnedAgain) {
    LearnedCorrections learned;
    const auto entry = learned.record({"Teh", "the"}, otherApp, Date{1});
    learned.remove(entry->id);
    EXPECT_TRUE(learned.entries.empty());
    // The key is the heard text in lower case, an arrow, then the written text unchanged. "Teh" is
    // therefore stored as "teh" and also blocks "TEH" below.
    EXPECT_EQ(learned.forgotten, std::set<std::string>{"teh \u2192 the"});
    EXPECT_FALSE(learned.record({"teh", "the"}, otherApp, Date{2}));
    EXPECT_FALSE(learned.record({"TEH", "the"}, otherApp, Date{2}));
    EXPECT_TRUE(learned.record({"teh", "The"}, otherApp, Date{2})); // the written text counts as is

    const LearnedCorrections before = learned;
    // An id that matches no entry must change nothing, the forgotten set included.
    learned.remove(Uuid::random());
    EXPECT_EQ(learned, before);
}

TEST(LearnedCorrections, AsDictionary) {
    LearnedCorrections learned;
    const auto a = learned.record({"cooper netties", "Kubernetes"}, otherApp, Date{1});
    const auto b = learned.record({"jon", "Jon"}, otherApp, Date{2});
    const auto dictionary = learned.asDictionary();
    ASSERT_EQ(dictionary.size(), 2u);
    // The written text becomes the word and the heard text its single variant. The id carries
    // over, and so does the order of the entries.
    EXPECT_EQ(dictionary[0], (DictionaryEntry{a->id, "Kubernetes", {"cooper netties"}}));
    EXPECT_EQ(dictionary[1], (DictionaryEntry{b->id, "Jon", {"jon"}}));
}

TEST(LearnedCorrectionsFile, WritesAndReads) {
    TempFolder folder;
    fileCorrections().save(folder / "sub/learned.json");
    EXPECT_EQ(folder.read("sub/learned.json"), learnedFile);
    EXPECT_EQ(LearnedCorrections::load(folder / "sub/learned.json"), fileCorrections());

    // Ids in lower case, whole-number dates, extra keys.
    nlohmann::json json = nlohmann::json::parse(learnedFile);
    json["entries"][0]["id"] = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
    json["entries"][0]["date"] = 787000000;
    json["entries"][0]["source"] = "otherApp";
    folder.write("learned.json", json.dump());
    LearnedCorrections expected = fileCorrections();
    // Only the date differs from the fixture: the lower-case id parses to the same value and the
    // "source" key is ignored.
    expected.entries[0].date = Date{787000000};
    EXPECT_EQ(LearnedCorrections::load(folder / "learned.json"), expected);
}

TEST(LearnedCorrectionsFile, DatesKeepTheirFraction) {
    TempFolder folder;
    LearnedCorrections learned;
    const Date now = Date::now();
    learned.record({"cooper netties", "Kubernetes"}, otherApp, now);
    learned.record({"jon", "Jon"}, otherApp, Date{787000000});
    learned.save(folder / "learned.json");
    EXPECT_EQ(LearnedCorrections::load(folder / "learned.json"), learned);
    // A whole number still gets ".0". The comma follows directly because "date" sorts first among
    // the keys of an entry.
    EXPECT_NE(folder.read("learned.json").find("\"date\" : 787000000.0,"), std::string::npos);
    // Seconds since 2001, not since 1970: 2026 lies between 25 and 35 years after the reference date.
    EXPECT_GT(now.sinceReferenceDate, 25 * 365.25 * 86400);
    // The lower bound is 788,940,000 seconds and this one 1,104,516,000. A count from 1970 is
    // 978,307,200 higher, so it would be at least 1,767,247,200 and fail here.
    EXPECT_LT(now.sinceReferenceDate, 35 * 365.25 * 86400);
    EXPECT_NEAR(Date::fromUnixSeconds(978307200.5).sinceReferenceDate, 0.5, 1e-9);
}

TEST(LearnedCorrectionsFile, DamagedFilesAreSetAside) {
    const std::pair<const char*, std::string> cases[] = {
        {"date as a string",
         R"({"entries": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "heard": "a b c", "written": "x", "date": "2026-12-14"}], "forgotten": []})"},
        {"missing forgotten", R"({"entries": []})"},
        {"forgotten not strings", R"({"entries": [], "forgotten": [1]})"},
        {"missing written",
         R"({"entries": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "heard": "a b c", "date": 1}], "forgotten": []})"},
        {"truncated", std::string(learnedFile).substr(0, 80)},
    };
    // Each case gets its own folder, so the single name found afterwards can only be the renamed
    // input. One bad field is enough to reject the whole file, and load then returns an empty
    // value instead of throwing.
    for (const auto& [name, contents] : cases) {
        TempFolder folder;
        folder.write("learned.json", contents);
        EXPECT_EQ(LearnedCorrections::load(folder / "learned.json"), LearnedCorrections()) << name;
        const auto names = folder.names();
        ASSERT_EQ(names.size(), 1u) << name;
        EXPECT_EQ(names[0].rfind("learned.json.corrupt-", 0), 0u) << name;
        EXPECT_EQ(folder.read(names[0]), contents) << name;
    }
    TempFolder empty;
    // A file that doesn't exist is not damage: the result is empty too, but nothing is created or
    // set aside.
    EXPECT_EQ(LearnedCorrections::load(empty / "learned.json"), LearnedCorrections());
    EXPECT_TRUE(empty.names().empty());
}
