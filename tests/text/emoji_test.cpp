/*
 * Checks how a spoken emoji name turns into the emoji itself. Emoji::table supplies the names of a
 * language, Emoji::match looks for one at a given token, and Emoji::replace puts the emoji in its
 * place. Emoji::apply does this for a whole token list. The tests cover the finished sentences,
 * the table contents, a single match and replacement, and finally the agreement of apply with a
 * loop built from match and replace.
 */
#include "support/FixedLanguage.h"
#include "support/TextSupport.h"
#include "text/Emoji.h"
#include "text/Tokens.h"

#include <gtest/gtest.h>

using namespace sorvane::text;
using sorvane::testing::S;
using sorvane::testing::U;

namespace {

// The language selects the name table and also where the word emoji is expected, so the same text
// can change in one language and stay in another.
std::string applied(const char* text, StyleLanguage language) {
    auto tokens = Tokens::split(U(text));
    Emoji::apply(tokens, language);
    return S(Tokens::join(tokens));
}

} // namespace

// English and German put the word emoji after the name, French puts it before. German also accepts
// the hyphenated compound. A comma in front of the name is dropped, and so is a stop that ends the
// text: "Great job thumbs up emoji." loses its stop, "sun emoji. Nice" does not.
TEST(Emoji, SpokenNamesBecomeEmoji) {
    struct Case {
        const char* text;
        StyleLanguage language;
        const char* expected;
    } cases[] = {
        {"Great job, thumbs up emoji", StyleLanguage::en, "Great job \U0001F44D"},
        {"Great job thumbs up emoji.", StyleLanguage::en, "Great job \U0001F44D"},
        {"Thumbs up emoji for that", StyleLanguage::en, "\U0001F44D for that"},
        {"fire emoji fire emoji", StyleLanguage::en, "\U0001F525 \U0001F525"},
        {"nice, thumbs up emoji heart emoji", StyleLanguage::en, "nice \U0001F44D \u2764\uFE0F"},
        {"thumbs emoji", StyleLanguage::en, "thumbs emoji"},
        {"thumbs up", StyleLanguage::en, "thumbs up"},
        {"heart Emoji", StyleLanguage::en, "\u2764\uFE0F"},
        {"100 emoji", StyleLanguage::en, "\U0001F4AF"},
        // The longest name is tried first.
        {"so crying laughing emoji", StyleLanguage::en, "so \U0001F602"},
        {"so crying emoji", StyleLanguage::en, "so \U0001F62D"},
        {"sun emoji. Nice", StyleLanguage::en, "\u2600\uFE0F. Nice"}, // only a final stop goes
        {"the sun emoji, then", StyleLanguage::en, "the \u2600\uFE0F, then"},
        {"Super, Daumen hoch Emoji", StyleLanguage::de, "Super \U0001F44D"},
        {"Ein Herz-Emoji", StyleLanguage::de, "Ein \u2764\uFE0F"},
        {"Ein Herz-Emoji.", StyleLanguage::de, "Ein \u2764\uFE0F"},
        {"Ein Kuchen-Emoji und ein Bier Emoji", StyleLanguage::de, "Ein \U0001F382 und ein \U0001F37A"},
        // The compound form is German only, and needs a known name.
        {"Ein Herz-Emoji", StyleLanguage::en, "Ein Herz-Emoji"},
        {"Ein Haus-Emoji", StyleLanguage::de, "Ein Haus-Emoji"},
        {"Bravo emoji pouce levé", StyleLanguage::fr, "Bravo \U0001F44D"},
        {"Bravo pouce levé emoji", StyleLanguage::fr, "Bravo pouce levé emoji"},
        {"Merci emoji cœur", StyleLanguage::fr, "Merci \u2764\uFE0F"},
        {"Merci emoji coeur", StyleLanguage::fr, "Merci \u2764\uFE0F"},
        {"Top, emoji pouce en l'air", StyleLanguage::fr, "Top \U0001F44D"},
        {"emoji clin d'œil", StyleLanguage::fr, "\U0001F609"},
        // Names are spelled with the straight apostrophe.
        {"emoji clin d\u2019œil", StyleLanguage::fr, "emoji clin d\u2019œil"},
        // Canonical equivalence: a decomposed "é" matches.
        {"emoji pouce leve\u0301", StyleLanguage::fr, "\U0001F44D"},
        {"emoji", StyleLanguage::fr, "emoji"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applied(c.text, c.language), c.expected) << c.text;
}

TEST(Emoji, TablesHoldTheirNamesWithExactCodePoints) {
    EXPECT_EQ(Emoji::table(StyleLanguage::en).size(), 48u);
    EXPECT_EQ(Emoji::table(StyleLanguage::de).size(), 35u);
    EXPECT_EQ(Emoji::table(StyleLanguage::fr).size(), 35u);
    // Lengths count words, not characters. French reaches 3 through names such as "pouce en
    // l'air". This is the limit handed to match, so a longer new name changes it.
    EXPECT_EQ(Emoji::longestName(Emoji::table(StyleLanguage::en)), 2u);
    EXPECT_EQ(Emoji::longestName(Emoji::table(StyleLanguage::de)), 2u);
    EXPECT_EQ(Emoji::longestName(Emoji::table(StyleLanguage::fr)), 3u);
    // An empty table still gives 1, not 0.
    EXPECT_EQ(Emoji::longestName({}), 1u);

    const auto& en = Emoji::table(StyleLanguage::en);
    const icu::UnicodeString heart = en.at(U("heart"));
    // The heart is U+2764 followed by U+FE0F, the selector that asks for the colour form. A table
    // entry without the selector can look the same in an editor but has length 1 and fails here.
    ASSERT_EQ(heart.length(), 2);
    EXPECT_EQ(heart.charAt(0), 0x2764);
    EXPECT_EQ(heart.charAt(1), 0xFE0F);
    const icu::UnicodeString sun = Emoji::table(StyleLanguage::de).at(U("sonne"));
    ASSERT_EQ(sun.length(), 2);
    EXPECT_EQ(sun.charAt(0), 0x2600);
    EXPECT_EQ(sun.charAt(1), 0xFE0F);
    // U+2B50 fits into one UTF-16 unit. The sleeping face lies above U+FFFF and takes two, so
    // char32At is needed to read it as one code point.
    EXPECT_EQ(en.at(U("star")).char32At(0), 0x2B50);
    EXPECT_EQ(en.at(U("star")).length(), 1);
    EXPECT_EQ(en.at(U("sleeping")).char32At(0), 0x1F634);
    EXPECT_EQ(Emoji::table(StyleLanguage::fr).at(U("yeux en cœur")).char32At(0), 0x1F60D);
    // Names without a German or French word.
    EXPECT_EQ(Emoji::table(StyleLanguage::de).count(U("facepalm")), 0u);
    EXPECT_EQ(Emoji::table(StyleLanguage::fr).count(U("schlafen")), 0u);
}

TEST(Emoji, MatchGivesTheRangeAndReplaceDropsTheCommaBefore) {
    const auto tokens = Tokens::split(U("ok, red heart emoji"));
    const auto& en = Emoji::table(StyleLanguage::en);
    const auto found = Emoji::match(tokens, 2, en, 2, StyleLanguage::en);
    ASSERT_TRUE(found.has_value());
    // The range is half open. The tokens are ok, comma, red, heart and emoji, so 2 to 5 covers the
    // name together with the word emoji.
    EXPECT_EQ(found->start, 2u);
    EXPECT_EQ(found->end, 5u);
    EXPECT_EQ(S(found->emoji), "\u2764\uFE0F");
    // match tests only the given position and does not search ahead, so the name further on is not
    // found from 0.
    EXPECT_FALSE(Emoji::match(tokens, 0, en, 2, StyleLanguage::en).has_value());
    // Started inside the name, the shorter name matches.
    EXPECT_EQ(Emoji::match(tokens, 3, en, 2, StyleLanguage::en), (Emoji::Match{3, 5, U("\u2764\uFE0F")}));
    // With the longest length capped at 1, "red heart" cannot be found.
    EXPECT_FALSE(Emoji::match(tokens, 2, en, 1, StyleLanguage::en).has_value());

    auto edited = tokens;
    Emoji::replace(edited, found->start, found->end, found->emoji);
    // Five tokens become two: three merge into the emoji, and the comma at 1 goes as well. The
    // emoji then needs a space of its own, or it would stick to ok.
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(S(edited[1].space), " ");
    EXPECT_FALSE(edited[1].isWord);
    EXPECT_EQ(S(Tokens::join(edited)), "ok \u2764\uFE0F");
}

// apply builds its result in one pass; it must agree with replacing match by match in place.
TEST(Emoji, OnePassApplyAgreesWithReplacingInPlace) {
    const char* texts[] = {
        "Great job, thumbs up emoji",
        ", heart emoji",
        "fire emoji, fire emoji.",
        "ok, fire emoji, , heart emoji heart emoji.",
        "heart emoji. heart emoji",
        "a, b, c. cake emoji, then beer emoji, later.",
        "emoji emoji heart emoji emoji.",
        "nothing here",
        "Bravo, emoji pouce levé emoji cœur.",
        "Ein, Herz-Emoji, Kuchen Emoji.",
    };
    for (const char* text : texts) {
        for (StyleLanguage language : {StyleLanguage::en, StyleLanguage::de, StyleLanguage::fr}) {
            auto reference = Tokens::split(U(text));
            const auto& names = Emoji::table(language);
            for (std::size_t i = 0; i < reference.size();) {
                const auto found = Emoji::match(reference, i, names, Emoji::longestName(names), language);
                if (!found) {
                    ++i;
                    continue;
                }
                // Has to be read before the replacement, which removes this comma and shifts the
                // tokens behind it.
                const bool comma = found->start > 0 && reference[found->start - 1].text == u",";
                Emoji::replace(reference, found->start, found->end, found->emoji);
                // Continues behind the new emoji. In "ok, fire emoji" the match starts at 2. With
                // the comma gone the emoji sits at 1, so 2 is next. Without a comma it sits at the
                // start of the match, and the next token is one further.
                i = comma ? found->start : found->start + 1;
            }
            auto tokens = Tokens::split(U(text));
            Emoji::apply(tokens, language);
            // Compares the token lists instead of the joined text, which could be equal even if
            // the tokens were divided differently.
            EXPECT_EQ(tokens, reference) << text;
        }
    }
}
