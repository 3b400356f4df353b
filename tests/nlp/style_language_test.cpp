// The text library's language question answered by the real recogniser.

#include "nlp/SorvaneNaturalLanguage.h"
#include "nlp/Text.h"
#include "text/Style.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(StyleLanguageWithRecogniser, SupportedLanguagesOnlyWhenConfident) {
    const auto nl = nlp::makeNaturalLanguage();
    struct Case {
        const char* text;
        std::optional<text::StyleLanguage> expected;
    };
    const Case cases[] = {
        {"hello there", std::nullopt}, // two words
        {"Can you send me the report before lunch", text::StyleLanguage::en},
        {"on va partir demain matin", text::StyleLanguage::fr},
        {"ich finde die idee gut", text::StyleLanguage::de},
        {"nos vemos mañana en la oficina", std::nullopt}, // Spanish has no rule tables
        {"andiamo al mare domani", std::nullopt},
        {"ok ok ok", std::nullopt}, // no language is likely enough
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::Style::language(sorvane::text::Utf8::decode(c.text), *nl), c.expected) << c.text;
}
