#include "worker/TranscriptShaper.h"

#include <gtest/gtest.h>

using namespace sorvane::worker;

namespace sorvane::worker {
void PrintTo(const ShapedTranscript& t, std::ostream* os) {
    *os << '"' << t.text << "\" breaks";
    for (auto b : t.softBreaks)
        *os << ' ' << b;
}
} // namespace sorvane::worker

namespace {

// The language model's opinion of a sentence starting at a word: typical values for words that
// belong together and for a plausible sentence start.
constexpr double together = -8;
constexpr double newSentence = 0.5;

// Words laid out one after another, each 30 frames long, with the given gap (frames) before each.
struct Layout {
    std::vector<TimedWord> words;
    std::vector<QuietRun> quiet;
    int cursor = 0;

    Layout& word(const std::string& text, int gapBefore = 0, double sentenceStart = together) {
        if (gapBefore > 0) quiet.push_back({cursor, cursor + gapBefore});
        cursor += gapBefore;
        // The recogniser lets words absorb part of the silence around them.
        const int start = gapBefore > 0 ? cursor - gapBefore / 3 : cursor;
        words.push_back({text, start, cursor + 29, words.empty() ? 0.0 : sentenceStart});
        cursor += 30;
        return *this;
    }
};

} // namespace

TEST(TranscriptShaper, PausesBecomeCommasAndSentencesWithSoftBreaks) {
    struct Case {
        Layout layout;
        ShapedTranscript expected;
    };
    const std::vector<Case> cases = {
        {Layout().word("hello").word("there"), {"Hello there", {}}},
        // A short pause (0.2 s) is nothing, 0.3 s a comma, 0.7 s a sentence.
        {Layout().word("hello").word("there", 20), {"Hello there", {}}},
        {Layout().word("well").word("i", 30).word("think"), {"Well, I think", {}}},
        {Layout().word("we").word("should").word("go").word("tomorrow", 20, newSentence).word("maybe"),
         {"We should go. Tomorrow maybe", {14}}},
        {Layout().word("one").word("two", 80, -3).word("three", 80, -3), {"1. 2. 3", {3, 6}}},
        // Numbers, "i" and its contractions.
        {Layout().word("i'm").word("twenty").word("one"), {"I'm 21", {}}},
        {Layout().word("i").word("have").word("five").word("apples"), {"I have 5 apples", {}}},
        // A comma splits number runs: "five, six" stays two numbers.
        {Layout().word("five").word("six", 30), {"5, 6", {}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranscriptShaper::shape(c.layout.words, c.layout.quiet), c.expected) << c.expected.text;
    }
}

TEST(TranscriptShaper, QuietBeforeTheFirstOrAfterTheLastWordIsNoPause) {
    std::vector<TimedWord> words = {{"hello", 100, 130}, {"world", 131, 160}};
    const std::vector<QuietRun> quiet = {{0, 100}, {161, 300}};
    EXPECT_EQ(TranscriptShaper::shape(words, quiet), (ShapedTranscript{"Hello world", {}}));
    EXPECT_EQ(TranscriptShaper::shape({}, quiet), (ShapedTranscript{}));
}

TEST(TranscriptShaper, SentencesEndWherePauseAndLanguageAgree) {
    // Pauses (frames) and language-model opinions at each word boundary, and the boundaries that end a
    // sentence.
    struct Case {
        const char* what;
        std::vector<int> pauses;
        std::vector<double> sentenceStart;
        std::vector<bool> breaks;
    };
    const std::vector<Case> cases = {
        {"a plausible start after a short pause", {10}, {newSentence}, {true}},
        {"no audible pause", {3}, {2.0}, {false}},
        {"a long pause inside a phrase", {40}, {together}, {false}},
        {"a very long pause where the language hesitates", {80}, {-4}, {true}},
        {"only the boundary the language favours",
         {12, 12, 12},
         {together, newSentence, -5},
         {false, true, false}},
        // The same 0.2 s pause and doubtful start: a sentence end for a speaker who hardly pauses, not for
        // one who pauses this long between phrases anyway.
        {"quick speaker", {20, 6, 6}, {-3, together, together}, {true, false, false}},
        {"speaker who pauses a lot", {20, 40, 40}, {-3, together, together}, {false, false, false}},
    };
    for (const auto& c : cases) {
        std::vector<TimedWord> words(c.pauses.size() + 1);
        std::vector<int> pauses = {0};
        for (std::size_t k = 0; k < c.pauses.size(); ++k) {
            words[k + 1].sentenceStart = c.sentenceStart[k];
            pauses.push_back(c.pauses[k]);
        }
        auto breaks = TranscriptShaper::sentenceBreaks(words, pauses);
        breaks.erase(breaks.begin()); // nothing ends before the first word
        EXPECT_EQ(breaks, c.breaks) << c.what;
    }
}

TEST(TranscriptShaper, SoftBreaksCountUtf16Units) {
    EXPECT_EQ(TranscriptShaper::utf16Length("abc"), 3);
    EXPECT_EQ(TranscriptShaper::utf16Length("caf\xc3\xa9"), 4);      // é: one unit
    EXPECT_EQ(TranscriptShaper::utf16Length("\xf0\x9f\x98\x80"), 2); // emoji: a surrogate pair
    std::vector<TimedWord> words = {{"caf\xc3\xa9", 0, 30}, {"ok", 100, 130, newSentence}};
    const auto shaped = TranscriptShaper::shape(words, {{31, 99}});
    EXPECT_EQ(shaped.text, "Caf\xc3\xa9. Ok");
    EXPECT_EQ(shaped.softBreaks, std::vector<std::int64_t>{6});
}

TEST(TranscriptShaper, CleansRecogniserTokens) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"and(2)", "and"}, {"hello", "hello"}, {"<s>", ""},      {"</s>", ""},
        {"<sil>", ""},     {"[NOISE]", ""},    {"+BREATH+", ""}, {"i'm", "i'm"},
    };
    for (const auto& [raw, clean] : cases)
        EXPECT_EQ(TranscriptShaper::cleanWord(raw), clean) << raw;
}

TEST(TranscriptShaper, QuietRunsAreFoundRelativeToTheDictationsOwnLevels) {
    // 50 loud frames, 40 quiet, 10 loud, 10 quiet, 50 loud — over a noise floor of 35 dB.
    std::vector<float> levels;
    auto add = [&](int n, float db) { levels.insert(levels.end(), static_cast<std::size_t>(n), db); };
    add(50, 70);
    add(40, 36);
    add(10, 68);
    add(10, 35);
    add(50, 72);
    const auto runs = TranscriptShaper::quietRuns(levels, 25);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].startFrame, 50);
    EXPECT_EQ(runs[0].endFrame, 90);
    EXPECT_EQ(TranscriptShaper::quietRuns(levels, 5).size(), 2u);
    // Digital silence before the microphone opens is quiet but leaves the room's floor where it is.
    std::vector<float> withZeros(30, 0.0f);
    withZeros.insert(withZeros.end(), levels.begin(), levels.end());
    const auto zeroRuns = TranscriptShaper::quietRuns(withZeros, 25);
    ASSERT_EQ(zeroRuns.size(), 2u);
    EXPECT_EQ(zeroRuns[0].startFrame, 0);
    EXPECT_EQ(zeroRuns[0].endFrame, 30);
    EXPECT_EQ(zeroRuns[1].startFrame, 80);
    EXPECT_EQ(zeroRuns[1].endFrame, 120);
    // Without a speech level above the floor nothing is called a pause.
    EXPECT_TRUE(TranscriptShaper::quietRuns(std::vector<float>(200, 40), 5).empty());
    EXPECT_TRUE(TranscriptShaper::quietRuns({}, 5).empty());
}

TEST(TranscriptShaper, AFinishedTranscriptEndsItsLastSentence) {
    struct Case {
        std::string text, ended;
    };
    const std::vector<Case> cases = {
        {"Meet me at 3 tomorrow", "Meet me at 3 tomorrow."},
        {"Is it done?", "Is it done?"},
        {"Great!", "Great!"},
        {"Send it. Thanks", "Send it. Thanks."},
        {"One, two,", "One, two."},
        {"", ""},
    };
    for (const auto& c : cases) {
        ShapedTranscript t{c.text, {}};
        TranscriptShaper::endSentence(t);
        EXPECT_EQ(t.text, c.ended) << c.text;
    }
}
