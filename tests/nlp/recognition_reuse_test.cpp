// The finishing pipeline asks the recogniser once per transcript, and answers from the last recognition
// stay those of the text asked about.
#include "core/rules/Finishing.h"
#include "nlp/DataDir.h"
#include "nlp/SorvaneNaturalLanguage.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

using namespace sorvane;
using sorvane::testing::U;

TEST(RecognitionReuse, ThePipelineRecognisesATranscriptOnce) {
    struct Case {
        const char* transcript;
        std::optional<text::StyleLanguage> language;
    } cases[] = {
        {"so um we meet at the office tomorrow and then we go to Paris with Anna", text::StyleLanguage::en},
        {"wir treffen uns morgen im Büro und dann fahren wir mit Anna nach Berlin", text::StyleLanguage::de},
    };
    for (const Case& c : cases) {
        const nlp::SorvaneNaturalLanguage nl(nlp::dataDirectory());
        const core::Finishing::Result result =
            core::Finishing::run(U(c.transcript), core::Finishing::Settings{}, core::CompiledRules(), nl);
        EXPECT_EQ(result.language, c.language) << c.transcript;
        EXPECT_FALSE(result.text.isEmpty()) << c.transcript;
        EXPECT_EQ(nl.recognitions(), 1u) << c.transcript;
    }
}

TEST(RecognitionReuse, EachTextGetsItsOwnAnswer) {
    const nlp::SorvaneNaturalLanguage nl(nlp::dataDirectory());
    const char* english = "we will meet at the office tomorrow morning";
    const char* german = "wir treffen uns morgen früh im Büro";
    struct Case {
        const char* text;
        const char* language;
        std::uint64_t recognitions; // after the question
    } cases[] = {{english, "en", 1}, {english, "en", 1}, {german, "de", 2}, {english, "en", 3}};
    for (const Case& c : cases) {
        const auto best = nl.bestLanguage(U(c.text));
        ASSERT_TRUE(best) << c.text;
        EXPECT_EQ(best->code, c.language) << c.text;
        EXPECT_EQ(nl.dominantLanguage(U(c.text)), c.language) << c.text;
        EXPECT_EQ(nl.recognitions(), c.recognitions) << c.text;
    }
}
