// The text library's language question answered by the real recogniser.

#include "core/Style.h"
#include "nlp/SorvaneNaturalLanguage.h"
#include "nlp/Text.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(StyleLanguageWithRecogniser, SupportedLanguagesOnlyWhenConfident) {
    const auto nl = nlp::makeNaturalLanguage();
    struct Case {
        const char* text;
        std::optional<core::StyleLanguage> expected;
    };
    const Case cases[] = {
        {"hello there", std::nullopt}, // two words
        {"Can you send me the report before lunch", core::StyleLanguage::en},
        {"on va partir demain matin", core::StyleLanguage::fr},
        {"ich finde die idee gut", core::StyleLanguage::de},
        {"nos vemos mañana en la oficina", std::nullopt}, // Spanish has no rule tables
        {"andiamo al mare domani", std::nullopt},
        {"ok ok ok", std::nullopt}, // no language is likely enough
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::Style::language(nlp::fromUtf8(c.text), *nl), c.expected) << c.text;
}
