/*
 * Checks the stored form of the style settings. Languages and tones map to fixed strings and back,
 * and StyleOptions builds on these to convert to and from a JSON object. An unknown raw value
 * gives an empty optional when looked up directly, but decoding the same kind of value from JSON
 * throws StyleOptionsError.
 */
#include "text/StyleOptions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sorvane::text;
using nlohmann::json;

// The lookup is exact, including case: "EN" and "verycasual" are unknown rather than corrected.
TEST(StyleOptions, RawValuesInDeclarationOrder) {
    EXPECT_EQ(StyleLanguages::rawValue(StyleLanguage::en), "en");
    EXPECT_EQ(StyleLanguages::rawValue(StyleLanguage::fr), "fr");
    EXPECT_EQ(StyleLanguages::fromRawValue("de"), StyleLanguage::de);
    EXPECT_EQ(StyleLanguages::fromRawValue("es"), std::nullopt);
    EXPECT_EQ(StyleLanguages::fromRawValue("EN"), std::nullopt);
    std::vector<std::string_view> tones;
    // Collecting the names in a loop checks the order and the completeness of Tones::all together.
    for (Tone t : Tones::all)
        tones.push_back(Tones::rawValue(t));
    EXPECT_EQ(tones, (std::vector<std::string_view>{"formal", "casual", "veryCasual"}));
    EXPECT_EQ(Tones::fromRawValue("veryCasual"), Tone::veryCasual);
    EXPECT_EQ(Tones::fromRawValue("verycasual"), std::nullopt);
}

TEST(StyleOptions, JsonRoundTripHasExactlyTheFiveKeys) {
    // Neighbouring switches have opposite values, so swapping two of them in the conversion would
    // change the result.
    const StyleOptions options{true, false, true, false, Tone::veryCasual};
    const json encoded = options;
    // JSON objects compare regardless of key order, but an extra or missing key makes them
    // unequal.
    EXPECT_EQ(encoded, json::parse(R"({"removeFillers":true,"fixBacktracking":false,"formatLists":true,
                                       "emoji":false,"tone":"veryCasual"})"));
    EXPECT_EQ(encoded.get<StyleOptions>(), options);
    for (Tone tone : Tones::all) {
        const StyleOptions o{false, true, false, true, tone};
        EXPECT_EQ(StyleOptions::fromJson(o.toJson()), o);
    }
}

TEST(StyleOptions, DecodingRejectsMissingKeysWrongTypesAndUnknownTones) {
    const json valid = json::parse(
        R"({"removeFillers":true,"fixBacktracking":true,"formatLists":false,"emoji":true,"tone":"casual"})");
    EXPECT_EQ(StyleOptions::fromJson(valid), (StyleOptions{true, true, false, true, Tone::casual}));
    for (const char* key : {"removeFillers", "fixBacktracking", "formatLists", "emoji", "tone"}) {
        // Starts from a fresh copy each time, so exactly one key is absent and none can hide
        // behind another.
        json missing = valid;
        missing.erase(key);
        EXPECT_THROW(StyleOptions::fromJson(missing), StyleOptionsError) << key;
    }
    // Values are not coerced: the number 1 is no boolean and 2 is no tone. An array with the right
    // values in the right order is refused as well, since the keys are required.
    const char* invalid[] = {
        R"({"removeFillers":1,"fixBacktracking":true,"formatLists":false,"emoji":true,"tone":"casual"})",
        R"({"removeFillers":true,"fixBacktracking":true,"formatLists":"no","emoji":true,"tone":"casual"})",
        R"({"removeFillers":true,"fixBacktracking":true,"formatLists":false,"emoji":true,"tone":"loud"})",
        R"({"removeFillers":true,"fixBacktracking":true,"formatLists":false,"emoji":true,"tone":2})",
        R"([true,true,false,true,"casual"])",
        R"(null)",
    };
    // Each text is well-formed JSON, so parsing succeeds and the exception must come from the
    // decoder, as its own error type and not the JSON library's.
    for (const char* text : invalid)
        EXPECT_THROW(StyleOptions::fromJson(json::parse(text)), StyleOptionsError) << text;
    EXPECT_THROW(json("xx").get<StyleLanguage>(), StyleOptionsError);
    EXPECT_EQ(json("fr").get<StyleLanguage>(), StyleLanguage::fr);
}
