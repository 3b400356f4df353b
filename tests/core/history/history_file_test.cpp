// The history file: its exact written form, what reading accepts and refuses, and word counts.

#include "core/history/HistoryEntry.h"

#include <gtest/gtest.h>

using namespace sorvane::core;

namespace {

// The parse result is dereferenced unchecked, so pass only well-formed ids.
Uuid id(const char* text) {
    return *Uuid::parse(text);
}

const char* const fileText =
    R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":"2025-01-31T09:15:02Z","text":"see you at 6pm \/ \"ok\"\nbye","durationMs":4200,"appName":"Mail"},)"
    R"({"id":"0A1B2C3D-4E5F-4071-8899-AABBCCDDEEFF","date":"2025-01-30T18:00:00Z","text":"été \u0001","durationMs":0}])";

// The same two entries as values: 1738314902 is 2025-01-31T09:15:02Z and 1738260000 is
// 2025-01-30T18:00:00Z. Change this and fileText together.
HistoryFile fileHistory() {
    return {{{id("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), Date::fromUnixSeconds(1738314902),
              "see you at 6pm / \"ok\"\nbye", 4200, "Mail"},
             {id("0A1B2C3D-4E5F-4071-8899-AABBCCDDEEFF"), Date::fromUnixSeconds(1738260000), "été \x01", 0,
              std::nullopt}}};
}

} // namespace

TEST(HistoryFile, WritesTheCompactFormNewestFirst) {
    EXPECT_EQ(fileHistory().encoded(), fileText);
    // An empty history is still a document; an empty text is refused when read, as a case further
    // down checks.
    EXPECT_EQ(HistoryFile().encoded(), "[]");
    EXPECT_EQ(HistoryFile::decode(fileText), fileHistory());
}

TEST(HistoryFile, DatesLoseTheirFractionOnTheWayThrough) {
    HistoryFile history;
    // The fraction .75 tells cutting from rounding, since rounding would give 1738314903. An entry
    // with a fractional date therefore does not compare equal to itself after a save and a load.
    history.entries.push_back({Uuid::random(), Date::fromUnixSeconds(1738314902.75), "x", 1, std::nullopt});
    EXPECT_EQ(HistoryFile::decode(history.encoded()).entries[0].date, Date::fromUnixSeconds(1738314902));
}

TEST(HistoryFile, ReadsLenientlyWhereTheFormAllows) {
    // Covers a lower-case id, a whole number written as 5.0, a null app name and unknown keys. The
    // nested "id":3 must be skipped with its surroundings and not taken for the entry's own id.
    const auto decoded = HistoryFile::decode(
        R"( [ {"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","date":"2025-01-31T09:15:02Z","text":"a",)"
        R"("durationMs":5.0,"appName":null,"extra":{"nested":[1,{"id":3}]},"more":[[]]} ] )");
    ASSERT_EQ(decoded.entries.size(), 1u);
    EXPECT_EQ(decoded.entries[0].id, id("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(decoded.entries[0].durationMs, 5);
    EXPECT_EQ(decoded.entries[0].appName, std::nullopt);
    EXPECT_TRUE(HistoryFile::decode("[]").entries.empty());
}

TEST(HistoryFile, RefusesAnythingElse) {
    // The inside of an entry that lacks only durationMs and its braces, so a case can add one flaw
    // to otherwise good fields.
    const std::string entry =
        R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":"2025-01-31T09:15:02Z","text":"a")";
    // The first member names the case in the failure message. "truncated" keeps 120 bytes, which
    // ends inside the first entry's key, at "dura. The NUL case needs its explicit length 8, or
    // the added string would be empty and the text valid.
    const std::pair<const char*, std::string> cases[] = {
        {"missing durationMs", "[{" + entry + "}]"},
        {"missing id", R"([{"date":"2025-01-31T09:15:02Z","text":"a","durationMs":1}])"},
        {"fractional seconds",
         R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":"2025-01-31T09:15:02.5Z","text":"a","durationMs":1}])"},
        {"date as a number",
         R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":760000000,"text":"a","durationMs":1}])"},
        {"fractional duration", "[{" + entry + R"(,"durationMs":1.5}])"},
        {"duration as a string", "[{" + entry + R"(,"durationMs":"1"}])"},
        {"text as null",
         R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":"2025-01-31T09:15:02Z","text":null,"durationMs":1}])"},
        {"appName as a number", "[{" + entry + R"(,"durationMs":1,"appName":3}])"},
        {"appName as an object", "[{" + entry + R"(,"durationMs":1,"appName":{}}])"},
        {"bad id", R"([{"id":"nope","date":"2025-01-31T09:15:02Z","text":"a","durationMs":1}])"},
        {"an object at the top", "{}"},
        {"an entry that is no object", "[1]"},
        {"an entry that is a list", "[[]]"},
        {"truncated", std::string(fileText).substr(0, 120)},
        {"trailing NUL and garbage", std::string(fileText) + std::string("\0garbage", 8)},
        {"trailing garbage", std::string(fileText) + "x"},
        {"empty", ""},
    };
    for (const auto& [name, text] : cases)
        EXPECT_THROW(HistoryFile::decode(text), DecodingError) << name;
}

TEST(HistoryEntry, WordsAreRunsOfNonWhiteSpace) {
    // Neighbouring white space makes one gap, so \r\n does not add a word, and punctuation does
    // not split: "déjà-vu," counts once. The non-ASCII spaces take several bytes each, so looking
    // at single bytes is not enough to find them.
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"   ", 0},
        {"one", 1},
        {"  two  words ", 2},
        {"tab\tline\nbreak\r\nend", 4},
        {"no\u00a0break", 2},           // NO-BREAK SPACE is white space
        {"em\u2003space\u3000ideo", 3}, // EM SPACE, IDEOGRAPHIC SPACE
        {"caf\u00e9 d\u00e9j\u00e0-vu, 6pm!", 3},
        {"\U0001F600 \U0001F44D", 2},
    };
    for (const auto& [text, words] : cases) {
        HistoryEntry entry;
        entry.text = text;
        EXPECT_EQ(entry.wordCount(), words) << text;
    }
}

// Read piece by piece (a long history is decoded as it is read): the pieces may end anywhere, inside an
// escape or a character, and a NUL byte in any of them refuses the whole text.
TEST(HistoryFile, DecodesTheSameFromPieces) {
    const std::string text = fileText;
    // Size 1 splits every escape and every multi-byte character, 7 cuts at shifting places, and
    // the full size hands over everything at once.
    for (const std::size_t size : {std::size_t(1), std::size_t(7), text.size()}) {
        std::size_t at = 0;
        // Advancing by the piece's real size keeps the position from passing the end, where substr
        // would throw. Once the text is used up the pieces are empty, the only sign of the end
        // this source gives. Position and text are captured by reference and must outlive the
        // decoding.
        const JsonFiles::Pieces pieces = [&] {
            const std::string_view piece = std::string_view(text).substr(at, size);
            at += piece.size();
            return piece;
        };
        EXPECT_EQ(HistoryFile::decode(pieces), fileHistory()) << size;
    }
    const std::string withNul = text.substr(0, text.size() - 2) + std::string(1, '\0') + "]";
    std::size_t at = 0;
    const JsonFiles::Pieces pieces = [&] {
        // In pieces of 16 bytes the NUL arrives only after many good ones, so entries already
        // decoded must not keep the text from being refused.
        const std::string_view piece = std::string_view(withNul).substr(at, 16);
        at += piece.size();
        return piece;
    };
    EXPECT_THROW(HistoryFile::decode(pieces), DecodingError);
}
