/*
 * Checks which words count as correctly spelled and which lines of a word list are kept. Spelling
 * is asked of the natural-language object and may concern several words at once; the word list is
 * read from a file, either a given one or the system's.
 */
#include "nlp/SorvaneNaturalLanguage.h"
#include "nlp/Text.h"
#include "support/TempFolder.h"
#include "text/Utf8.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace sorvane;

// Known when no word is misspelled: every word accepted by the en_US, de_DE or fr_FR dictionary.
TEST(SpellChecker, AWordIsKnownWhenAnyOfTheThreeDictionariesAcceptsIt) {
    const auto& nl = *nlp::makeNaturalLanguage();
    for (const char* word : {"hello", "tomorrow", "Straße", "Idee", "été", "aujourd'hui", "I’m", " hello ",
                             "hello,", "hello world", "après-midi"})
        EXPECT_TRUE(nl.isKnownWord(text::Utf8::decode(word))) << word;
    // Text without any word is not known, and one bad word spoils the whole text, as in "hello
    // qwrtzp".
    for (const char* word : {"", " ", "?", "kubernetes", "teh", "qwrtzp", "hello qwrtzp"})
        EXPECT_FALSE(nl.isKnownWord(text::Utf8::decode(word))) << word;
}

TEST(WordList, KeepsOnlyLinesThatBeginWithALowercaseLetter) {
    const sorvane::testing::TempFolder scratch;
    // Covers a non-ASCII first letter in both cases, an empty line, and a last line without a line
    // break.
    scratch.write("words", "apple\nApple\n\néclair\nÉcole\nZebra\nzebra's\n1st\n'tis\nlast");
    const auto words = nlp::readLowercaseWords((scratch / "words").string());
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, (std::unordered_set<std::string>{"apple", "éclair", "zebra's", "last"}));
}

TEST(WordList, MissingFileGivesNone) {
    EXPECT_FALSE(nlp::readLowercaseWords("/nonexistent/words"));
}

TEST(WordList, SystemListIsReadOnce) {
    if (!std::filesystem::exists("/usr/share/dict/words")) GTEST_SKIP() << "no system word list";
    const auto& words = nlp::systemLowercaseWords();
    ASSERT_TRUE(words);
    EXPECT_TRUE(words->contains("apple"));
    EXPECT_FALSE(words->contains("Paris"));
    // Equal addresses show that both calls return the same stored list.
    EXPECT_EQ(&words, &nlp::systemLowercaseWords());
}
