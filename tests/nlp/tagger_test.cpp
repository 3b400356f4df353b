/*
 * Asks the tagger for the word class or the kind of name of single words in English, German and
 * French sentences. A tagger is built from one text and one scheme and is then asked by UTF-16
 * offset, so the case tables name a word and offsetOf turns it into the offset to ask about. A
 * missing tag is an answer of its own, nullopt, and many name cases expect exactly that. The
 * closing tests pin down what offsets mean at word edges, out of range and in an empty text.
 */
#include "nlp/SorvaneNaturalLanguage.h"
#include "nlp/Text.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

using namespace sorvane;
using text::LexicalClass;
using text::NameType;
using text::TagScheme;

namespace {

const nlp::SorvaneNaturalLanguage& nl() {
    return *nlp::makeNaturalLanguage();
}

// The UTF-16 offset of the n-th occurrence of word in text.
std::int32_t offsetOf(const icu::UnicodeString& text, const char* word, int occurrence = 0) {
    // Starting at -1 makes the first search begin at 0, and each further one begins one unit past
    // the last hit. For the second "The" in "The Lord Of The Rings" (occurrence 1) the hits are 0
    // and then 12.
    std::int32_t at = -1;
    for (int k = 0; k <= occurrence; ++k)
        at = text.indexOf(sorvane::text::Utf8::decode(word), at + 1);
    // This is -1 when the word does not occur. The search matches case and takes any substring, so
    // a new case must not pick a word that also appears inside an earlier one.
    return at;
}

// occurrence counts from 0, so 1 means the second hit.
struct ClassCase {
    const char* text;
    const char* word;
    int occurrence;
    std::optional<LexicalClass> expected;
};

// Has no occurrence field: the first hit of word is the one asked about.
struct NameCase {
    const char* text;
    const char* word;
    std::optional<NameType> expected;
};

} // namespace

// The word classes the casing rules rely on.
TEST(Tagger, LexicalClasses) {
    // Several cases differ only in capitals or neighbours: "may" after "we" is a verb while "May"
    // after "in" is a noun, and "die" stays a determiner when it is capitalised in mid-sentence.
    const ClassCase cases[] = {
        {"Let's Meet tomorrow", "Meet", 0, LexicalClass::verb},
        {"Let's Meet tomorrow", "tomorrow", 0, LexicalClass::adverb},
        {"The Lord Of The Rings", "Of", 0, LexicalClass::preposition},
        {"The Lord Of The Rings", "The", 1, LexicalClass::determiner},
        {"The Lord Of The Rings", "Lord", 0, LexicalClass::noun},
        {"We should go. Tomorrow maybe", "Tomorrow", 0, LexicalClass::adverb},
        {"Hey, are you free for lunch tomorrow?", "Hey", 0, LexicalClass::interjection},
        {"I want to buy 12 apples", "12", 0, LexicalClass::number},
        {"I want to buy 12 apples", "to", 0, LexicalClass::particle},
        {"I want to buy 12 apples", "buy", 0, LexicalClass::verb},
        {"she is running late", "running", 0, LexicalClass::verb},
        {"we may go later", "may", 0, LexicalClass::verb},
        {"We meet again in May", "May", 0, LexicalClass::noun},
        {"see you on Monday", "Monday", 0, LexicalClass::noun},
        {"Ich finde die Idee gut", "Idee", 0, LexicalClass::noun},
        {"Ich finde die Idee gut", "die", 0, LexicalClass::determiner},
        {"Ich finde die Idee gut", "finde", 0, LexicalClass::verb},
        {"Ich finde Die Idee gut", "Die", 0, LexicalClass::determiner},
        {"Die Idee ist gut", "Die", 0, LexicalClass::determiner},
        {"Wir sehen uns am Montag im Büro", "Montag", 0, LexicalClass::noun},
        {"Wir sehen uns am Montag im Büro", "Büro", 0, LexicalClass::noun},
        {"Wir sehen uns am Montag im Büro", "uns", 0, LexicalClass::pronoun},
        {"Kannst du mir bitte den Bericht schicken", "bitte", 0, LexicalClass::particle},
        {"On va partir demain matin", "partir", 0, LexicalClass::verb},
        {"On va partir demain matin", "matin", 0, LexicalClass::noun},
        {"On va partir demain matin", "On", 0, LexicalClass::pronoun},
        {"Je pense que la réunion est lundi", "que", 0, LexicalClass::conjunction},
        {"Je pense que la réunion est lundi", "lundi", 0, LexicalClass::noun},
        {"Je pense que la réunion est lundi", "réunion", 0, LexicalClass::noun},
    };
    for (const ClassCase& c : cases) {
        const icu::UnicodeString text = sorvane::text::Utf8::decode(c.text);
        const std::int32_t at = offsetOf(text, c.word, c.occurrence);
        // A mistyped word would give -1, for which the tagger has no tag; stopping here points at
        // the case instead of at the tagger.
        ASSERT_GE(at, 0) << c.text << " / " << c.word;
        const auto tagger = nl().tagger(text, TagScheme::lexicalClass);
        EXPECT_EQ(tagger->lexicalClass(at), c.expected) << c.text << " / " << c.word;
    }
}

// Names from the gazetteer; greetings, adverbs, weekdays and months are never names.
TEST(Tagger, NameTypes) {
    // Position matters as much as spelling: "Will" is a person after "Tell" but not at the start
    // of "Will you come tonight". Both halves of "New York" carry the tag of the whole name, while
    // the lower-case "new" has none.
    const NameCase cases[] = {
        {"We land. Paris is next", "Paris", NameType::placeName},
        {"We land in Paris tomorrow", "Paris", NameType::placeName},
        {"I met John in Berlin", "John", NameType::personalName},
        {"I met John in Berlin", "Berlin", NameType::placeName},
        {"She works for Google now", "Google", NameType::organizationName},
        {"We fly to New York", "New", NameType::placeName},
        {"We fly to New York", "York", NameType::placeName},
        {"Tell Will to call me", "Will", NameType::personalName},
        // First names that are also words are names when capitalised in mid-sentence.
        {"I talked to Sue and Pat", "Sue", NameType::personalName},
        {"I talked to Sue and Pat", "Pat", NameType::personalName},
        {"Ask Rob or Bill about it", "Bill", NameType::personalName},
        {"Dawn and Art will come", "Art", NameType::personalName},
        {"Dawn and Art will come", "Dawn", std::nullopt}, // starts the sentence: the word, not the name
        {"they sue the company", "sue", std::nullopt},
        {"we pay the bill", "bill", std::nullopt},
        {"Ich treffe Anna in München", "München", NameType::placeName},
        {"Je vais à Lyon avec Marie", "Marie", NameType::personalName},
        // Not in the gazetteer: proper names the English or French dictionary knows only capitalised.
        {"I talked to Hadrian yesterday", "Hadrian", NameType::personalName},
        {"J'ai vu Agathe hier soir", "Agathe", NameType::personalName},
        {"Je pars à Agadir demain", "Agadir", NameType::placeName},
        {"Der Zug kommt gleich", "Zug", std::nullopt}, // a German noun, though also a town
        {"I think so", "I", std::nullopt},
        {"We should go. Tomorrow maybe", "Tomorrow", std::nullopt},
        {"Hey, are you free for lunch tomorrow? Let's do 12 if that works for you.", "Hey", std::nullopt},
        {"Hey, are you free for lunch tomorrow? Let's do 12 if that works for you.", "Let's", std::nullopt},
        {"Will you come tonight", "Will", std::nullopt},
        {"We meet on Monday in May", "Monday", std::nullopt},
        {"We meet on Monday in May", "May", std::nullopt},
        {"the new version is nice", "new", std::nullopt},
        {"It's nice to meet you", "nice", std::nullopt},
    };
    for (const NameCase& c : cases) {
        const icu::UnicodeString text = sorvane::text::Utf8::decode(c.text);
        const std::int32_t at = offsetOf(text, c.word);
        // Needed above all for the cases that expect nullopt: the tagger answers nullopt for -1
        // too, so a word missing from its sentence would otherwise pass unnoticed.
        ASSERT_GE(at, 0) << c.text << " / " << c.word;
        const auto tagger = nl().tagger(text, TagScheme::nameType);
        EXPECT_EQ(tagger->nameType(at), c.expected) << c.text << " / " << c.word;
    }
}

// Offsets are UTF-16 units: any offset inside a word asks about that word; blanks and offsets out of
// range ask about nothing.
TEST(Tagger, OffsetsAreUtf16AndCoverTheWholeWord) {
    const icu::UnicodeString text = sorvane::text::Utf8::decode("😀 We land in Paris");
    const std::int32_t paris = text.indexOf(u"Paris");
    // Two units for the emoji, one for the space and eleven for "We land in " make 14; counting
    // code points would give 13.
    ASSERT_EQ(paris, 14); // the emoji takes two UTF-16 units
    const auto names = nl().tagger(text, TagScheme::nameType);
    // Runs over all five letters, 14 to 18, so that the edges of the word are covered as well as
    // its middle.
    for (std::int32_t at = paris; at < paris + 5; ++at)
        EXPECT_EQ(names->nameType(at), NameType::placeName) << at;
    // The space right before the word belongs to neither neighbour.
    EXPECT_FALSE(names->nameType(paris - 1));
    // length() is one past the last unit, directly after the final s of "Paris".
    EXPECT_FALSE(names->nameType(text.length()));
    EXPECT_FALSE(names->nameType(-1));
    // Offset 0 is in range but lies on the emoji, which is not a word.
    EXPECT_FALSE(names->nameType(0));
    const auto classes = nl().tagger(text, TagScheme::lexicalClass);
    // Two units into "land", so the question is put from the middle of the word.
    EXPECT_EQ(classes->lexicalClass(text.indexOf(u"land") + 2), LexicalClass::verb);
    EXPECT_FALSE(classes->lexicalClass(text.indexOf(u"land") - 1));
    EXPECT_FALSE(classes->lexicalClass(1000));
    // A tagger built for one scheme answers nothing for the other.
    EXPECT_FALSE(classes->nameType(paris));
}

TEST(Tagger, EmptyTextHasNoTags) {
    // With no text even offset 0 is out of range, yet a tagger must still be built and be able to
    // answer.
    const auto tagger = nl().tagger(icu::UnicodeString(), TagScheme::lexicalClass);
    EXPECT_FALSE(tagger->lexicalClass(0));
}
