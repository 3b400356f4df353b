/*
 * Checks which language the recogniser gives for a text and how sure it is, mostly through
 * bestLanguage, which carries a code and a probability, and dominantLanguage, which gives a bare
 * code. Two tests go below that level, to the raw CLD2 answer and to the model's full probability
 * distribution. The later ones hold the quality floor on a file of labelled sentences, the
 * behaviour without data files, and equal answers under concurrent use. Apart from the last two,
 * the tests ask the instance behind nl().
 */
#include "nlp/DataDir.h"
#include "nlp/LanguageRecogniser.h"
#include "nlp/SorvaneNaturalLanguage.h"
#include "nlp/Text.h"
#include "text/Utf8.h"

#include <fstream>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

using namespace sorvane;

namespace {

const nlp::SorvaneNaturalLanguage& nl() {
    return *nlp::makeNaturalLanguage();
}

struct Case {
    const char* text;
    const char* language;
};

} // namespace

// Short dictations that CLD2 alone misreads, and everyday ones in all eight languages, with and
// without capitals and punctuation: each must come out confident (≥ 0.8) and right.
TEST(Recogniser, ShortDictationsAreRecognisedConfidently) {
    const Case cases[] = {
        {"On va partir demain matin", "fr"},
        {"on va partir demain matin", "fr"},
        {"Ich finde die Idee gut", "de"},
        {"ich finde die idee gut", "de"},
        {"Andiamo al mare domani", "it"},
        {"andiamo al mare domani", "it"},
        {"Can you send me the report before lunch?", "en"},
        {"we should go tomorrow maybe", "en"},
        {"Wir sehen uns morgen im Büro.", "de"},
        {"je t'appelle ce soir après le travail", "fr"},
        {"nos vemos mañana en la oficina", "es"},
        {"ik ben er over tien minuten", "nl"},
        {"vou chegar atrasado à reunião", "pt"},
        {"widzimy się jutro w biurze", "pl"},
    };
    for (const Case& c : cases) {
        const auto best = nl().bestLanguage(text::Utf8::decode(c.text));
        // Ends the test here when there is no answer, since the next lines dereference best.
        ASSERT_TRUE(best) << c.text;
        EXPECT_EQ(best->code, c.language) << c.text;
        EXPECT_GE(best->probability, nlp::confidentProbability) << c.text;
        EXPECT_EQ(nl().dominantLanguage(text::Utf8::decode(c.text)), std::optional<std::string>(c.language))
            << c.text;
    }
}

TEST(Recogniser, TextWithoutWordsHasNoLanguage) {
    // Digits, punctuation, blanks and emoji hold no word, so the answer is absent rather than a
    // guess with a low probability.
    for (const char* text : {"", "   ", "?!", "12 34 5.6", "😀 👍"}) {
        EXPECT_FALSE(nl().bestLanguage(text::Utf8::decode(text))) << text;
        EXPECT_FALSE(nl().dominantLanguage(text::Utf8::decode(text))) << text;
    }
}

// CLD2 gives up on text holding NUL without filling in its answer; NUL reads as the word break it is.
TEST(Recogniser, TextWithNulIsReadLikeTextWithASpace) {
    for (const std::string text : {"Ich finde die Idee gut und wir sehen uns morgen im Büro",
                                   "we should go tomorrow maybe after lunch", "on va partir demain matin"}) {
        std::string withNul = text, withSpace = text;
        // Turns each space into NUL, the search resuming one past the last hit: in "on va partir
        // demain matin" it stops at 2, then 5, and so on. Starting at 1 skips nothing, as the
        // texts begin with a letter.
        for (std::size_t at = 0; (at = withNul.find(' ', at + 1)) != std::string::npos;)
            withNul[at] = '\0';
        // Puts a NUL at the very end too; the space added to the other copy keeps both texts
        // equally long, so nothing but the separator differs.
        withNul += '\0';
        withSpace += ' ';
        // The raw CLD2 results are compared first, so a difference there shows up separately from
        // one in the combined answer below.
        const auto nul = nlp::LanguageRecogniser::cld2(text::Utf8::decode(withNul));
        const auto space = nlp::LanguageRecogniser::cld2(text::Utf8::decode(withSpace));
        EXPECT_EQ(nul.language, space.language) << text;
        EXPECT_EQ(nul.percent, space.percent) << text;
        EXPECT_EQ(nul.reliable, space.reliable) << text;
        const auto best = nl().bestLanguage(text::Utf8::decode(withNul));
        ASSERT_TRUE(best) << text;
        EXPECT_EQ(best->code, nl().bestLanguage(text::Utf8::decode(withSpace))->code) << text;
        EXPECT_DOUBLE_EQ(best->probability, nl().bestLanguage(text::Utf8::decode(withSpace))->probability) << text;
    }
}

TEST(Recogniser, ProbabilitiesFormADistribution) {
    // Goes to the model itself because bestLanguage shows a single hypothesis, not the
    // probabilities of the other languages.
    const nlp::LanguageRecogniser* model = nl().recogniser();
    ASSERT_NE(model, nullptr);
    for (const char* text : {"ok", "hello there", "Paris", "die", "Ich finde die Idee gut"}) {
        const nlp::Recognition r = model->recognise(text::Utf8::decode(text));
        // best is used as an index into probability further down, so a negative value has to end
        // the test first.
        ASSERT_GE(r.best, 0) << text;
        // The tolerance allows for rounding in the sum.
        EXPECT_NEAR(std::accumulate(r.probability.begin(), r.probability.end(), 0.0), 1.0, 1e-9) << text;
        for (double p : r.probability)
            EXPECT_TRUE(p >= 0 && p <= 1) << text;
        EXPECT_EQ(*std::max_element(r.probability.begin(), r.probability.end()), r.probability[r.best])
            << text;
    }
}

// A single ambiguous word is not enough for a confident answer.
TEST(Recogniser, AmbiguousWordsAreNotConfident) {
    // Each of these still gets a best language; what must stay low is its probability.
    for (const char* text : {"ok", "taxi", "hotel", "in"}) {
        const auto best = nl().bestLanguage(text::Utf8::decode(text));
        ASSERT_TRUE(best) << text;
        EXPECT_LT(best->probability, nlp::confidentProbability) << text;
    }
}

// Quality gate on the evaluation sentences of tests/nlp/data: sentences of five or more words are
// confident and right at least 95 % of the time, and confident answers are wrong at most 1 % of the time.
TEST(Recogniser, EvaluationSetFloor) {
    std::ifstream in(SORVANE_TEST_DATA "/language-eval.txt");
    ASSERT_TRUE(in);
    // language holds the index of the current section and is -1 until the first header, so the
    // data file has to open with a header before any sentence.
    int language = -1, longTotal = 0, longRight = 0, total = 0, confidentWrong = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // For a header such as "[de]" the bracket is found at 3, so substr(1, 2) yields "de".
            language = nlp::LanguageRecogniser::indexOf(line.substr(1, line.find(']') - 1));
            // Stops at an unknown code before its negative index could reach candidateLanguages.
            ASSERT_GE(language, 0) << line;
            continue;
        }
        const icu::UnicodeString text = text::Utf8::decode(line);
        const auto best = nl().bestLanguage(text);
        const bool confident = best && best->probability >= nlp::confidentProbability;
        // Relies on indexOf numbering the languages in the order of candidateLanguages.
        const bool right = best && best->code == text::candidateLanguages[language];
        ++total;
        // Counts sentences of every length, while the rate below looks at the long ones alone.
        if (confident && !right) ++confidentWrong;
        if (nlp::splitWords(text).size() >= 5) {
            ++longTotal;
            // A long sentence answered rightly but without confidence counts as a miss, since
            // longTotal has already grown.
            if (confident && right) ++longRight;
        }
    }
    // Without this floor an empty or cut-down file would pass, because 0 of 0 meets both rates.
    ASSERT_GE(total, 400);
    EXPECT_GE(longRight, 0.95 * longTotal) << longRight << " of " << longTotal;
    // With 400 sentences this leaves room for 4 confident mistakes; the fifth fails the test.
    EXPECT_LE(confidentWrong, 0.01 * total) << confidentWrong << " of " << total;
}

TEST(Recogniser, MissingDataGivesNoAnswerInsteadOfFailing) {
    EXPECT_THROW(nlp::LanguageRecogniser("/nonexistent/nlp-data"), nlp::LoadError);
    // The constructor that throws for the recogniser alone must not throw here: the wrapper starts
    // without data and answers every question below with nothing.
    const nlp::SorvaneNaturalLanguage broken("/nonexistent/nlp-data");
    EXPECT_FALSE(broken.bestLanguage(icu::UnicodeString(u"Ich finde die Idee gut")));
    EXPECT_FALSE(broken.dominantLanguage(icu::UnicodeString(u"Ich finde die Idee gut")));
    const auto tagger = broken.tagger(icu::UnicodeString(u"We land in Paris"), text::TagScheme::nameType);
    // Offset 11 is the P of "Paris", so the missing answer comes from the missing data and not
    // from an offset between words.
    EXPECT_FALSE(tagger->nameType(11));
}

// Every query may come from any thread, the first ones (which load the lexicons) included: answers
// under contention on a fresh instance equal the shared instance's single-threaded ones.
TEST(NaturalLanguage, ConcurrentQueriesGiveTheSameAnswers) {
    const std::vector<icu::UnicodeString> texts = {u"On va partir demain matin", u"Ich finde die Idee gut",
                                                   u"Let's Meet tomorrow in Paris",
                                                   u"andiamo al mare domani"};
    struct Answer {
        std::optional<text::LanguageHypothesis> best;
        std::optional<text::LexicalClass> cls;
        std::optional<text::NameType> name;
        bool known;
        bool operator==(const Answer&) const = default;
    };
    auto ask = [&](const text::NaturalLanguage& n, const icu::UnicodeString& t) {
        // Offset 6 falls inside a word in all four texts, for instance "partir", "finde" and
        // "Meet", and length() - 2 falls inside the last word.
        return Answer{n.bestLanguage(t), n.tagger(t, text::TagScheme::lexicalClass)->lexicalClass(6),
                      n.tagger(t, text::TagScheme::nameType)->nameType(t.length() - 2),
                      n.isKnownWord(t.tempSubString(0, t.indexOf(u' ')))};
    };
    std::vector<Answer> expected;
    for (const auto& t : texts)
        expected.push_back(ask(nl(), t));
    // Built after the expected answers and not queried before the threads start, so that their
    // first questions are the ones that trigger loading.
    const nlp::SorvaneNaturalLanguage fresh(nlp::dataDirectory());
    std::vector<std::thread> threads;
    // One counter per thread: each thread writes its own element, so no lock is needed.
    std::vector<int> mismatches(4, 0);
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (int round = 0; round < 50; ++round)
                for (std::size_t i = 0; i < texts.size(); ++i)
                    if (!(ask(fresh, texts[i]) == expected[i])) ++mismatches[k];
        });
    // The counters may be read only after every thread has been joined.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}
