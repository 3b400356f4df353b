// The history journal: each change's line replayed over the file it names, and what is refused.

#include "core/history/HistoryJournal.h"

#include <gtest/gtest.h>

using namespace sorvane::core;
namespace Journal = sorvane::core::HistoryJournal;

namespace {

// Each call draws a new random id, so two entries with the same text are still different entries.
// A test that later updates or removes an entry must take the id from the value it kept.
HistoryEntry entry(const std::string& text, double unixSeconds) {
    return {Uuid::random(), Date::fromUnixSeconds(unixSeconds), text, 1000, std::nullopt};
}

// Keeps the list's order, so comparing the result checks order as well as content.
std::vector<std::string> texts(const HistoryEntries& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.text);
    return out;
}

// Each member is built from the ones above it, and members initialise in declaration order, so
// moving one up would read something not yet built. The entries stand newest first, the order the
// replay is expected to keep.
struct Base {
    HistoryEntries entries{entry("newer", 2000), entry("older", 1000)};
    std::string file = HistoryFile{entries}.encoded();
    Journal::Signature signature = Journal::Signature::of(file);
    std::string header = Journal::header(signature);
};

} // namespace

TEST(HistoryJournal, EveryChangeReplaysOverTheFile) {
    Base base;
    // The quotes and the newline test the escaping: a raw newline inside the text would end the
    // journal line early. The whole entry, app name included, is compared further down.
    HistoryEntry added = entry("tab \"quoted\" / é\n", 3000);
    added.appName = "Mail";
    const Uuid older = base.entries[1].id;
    // Traced from newer (2000) and older (1000): both additions go to the front, "gone" last and
    // so first; older gets its new text; the unknown id changes nothing; the cut at 1500 then
    // drops older.
    const std::string journal = base.header + Journal::added(added) + Journal::added(entry("gone", 3001)) +
                                Journal::updated(older, "older, corrected") +
                                Journal::removed(Uuid::random()) + // unknown: nothing happens
                                Journal::prunedBefore(Date::fromUnixSeconds(1500));
    HistoryEntries entries = base.entries;
    auto replay = Journal::replay(journal, base.signature, entries);
    EXPECT_TRUE(replay.applies);
    // The removal of an unknown id counts as a change too, although it alters no entry.
    EXPECT_EQ(replay.changes, 5u);
    EXPECT_FALSE(replay.onlyAdditions);
    EXPECT_FALSE(replay.damaged || replay.cutShort) << replay.reason;
    EXPECT_EQ(texts(entries), (std::vector<std::string>{"gone", "tab \"quoted\" / é\n", "newer"}));
    EXPECT_EQ(entries[1], added);

    HistoryEntries more = entries;
    // The clear takes away only what came before it, so the line after it is the one entry left.
    replay = Journal::replay(base.header + Journal::removed(entries[0].id) + Journal::cleared() +
                                 Journal::added(entry("after the clear", 4000)),
                             base.signature, more);
    EXPECT_EQ(replay.changes, 3u);
    EXPECT_EQ(texts(more), std::vector<std::string>{"after the clear"});

    HistoryEntries onlyAdded;
    replay = Journal::replay(base.header + Journal::added(added), base.signature, onlyAdded);
    EXPECT_TRUE(replay.onlyAdditions);
    EXPECT_EQ(onlyAdded.size(), 1u);
}

// A journal of another file is not replayed; with no file to compare (it was lost) it is.
TEST(HistoryJournal, OnlyTheFileItNamesTakesItsChanges) {
    Base base;
    const std::string journal = base.header + Journal::added(entry("added", 3000));
    HistoryEntries entries = base.entries;
    // One extra space in the file is enough to give another signature, and the entries stay
    // untouched.
    EXPECT_FALSE(Journal::replay(journal, Journal::Signature::of(base.file + " "), entries).applies);
    EXPECT_EQ(entries.size(), 2u);
    HistoryEntries lost;
    EXPECT_TRUE(Journal::replay(journal, std::nullopt, lost).applies);
    EXPECT_EQ(texts(lost), std::vector<std::string>{"added"});
    EXPECT_EQ(Journal::Signature::of(""), Journal::Signature());
}

TEST(HistoryJournal, ADamagedLineStopsTheReplayThere) {
    Base base;
    // Placed before and after each damaged line: a single "kept" in the result shows that the
    // first was applied and that nothing past the damage was.
    const std::string good = Journal::added(entry("kept", 3000));
    const struct {
        const char* name;
        // A std::string because one line holds a NUL: its length of 16 is 14 characters of JSON,
        // the NUL and the newline, where a plain C string would end at the NUL.
        std::string line;
    } damaged[] = {
        {"not JSON", "{\"add\":\n"},
        {"an unknown change", "{\"rename\":\"x\"}\n"},
        {"two changes in one", "{\"clear\":true,\"remove\":\"x\"}\n"},
        {"an entry without its text", "{\"add\":{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\","
                                      "\"date\":\"2025-01-31T09:15:02Z\",\"durationMs\":1}}\n"},
        {"a bad id", "{\"remove\":\"not an id\"}\n"},
        {"a bad date", "{\"pruneBefore\":\"yesterday\"}\n"},
        {"nested deeply", "{\"add\":" + std::string(100000, '[') + std::string(100000, ']') + "}\n"},
        {"a NUL byte", std::string("{\"clear\":true}\0\n", 16)},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        HistoryEntries entries = base.entries;
        const auto replay = Journal::replay(base.header + good + c.line + good, base.signature, entries);
        EXPECT_TRUE(replay.damaged);
        EXPECT_FALSE(replay.reason.empty());
        EXPECT_EQ(replay.changes, 1u);
        EXPECT_EQ(texts(entries), (std::vector<std::string>{"kept", "newer", "older"}));
    }
    HistoryEntries entries;
    // Without a readable header even the good line behind it is not applied.
    EXPECT_TRUE(Journal::replay("not a header\n" + good, base.signature, entries).damaged);
    EXPECT_TRUE(entries.empty());
}

TEST(HistoryJournal, ALastLineCutShortIsLeftOut) {
    Base base;
    const std::string line = Journal::added(entry("whole", 3000));
    // The cuts leave one byte, half the line, and all but its last byte, so a line counts only
    // when complete to the end.
    for (const std::size_t cut : {std::size_t(1), line.size() / 2, line.size() - 1}) {
        HistoryEntries entries;
        const auto replay =
            Journal::replay(base.header + line + line.substr(0, cut), base.signature, entries);
        EXPECT_TRUE(replay.cutShort);
        EXPECT_FALSE(replay.damaged);
        EXPECT_EQ(texts(entries), std::vector<std::string>{"whole"});
    }
    HistoryEntries entries;
    // A header cut short is an interrupted write, not damage: the journal still applies, with no
    // changes to give.
    const auto headerCut = Journal::replay(base.header.substr(0, 10), base.signature, entries);
    EXPECT_TRUE(headerCut.applies && headerCut.cutShort && entries.empty());
}
