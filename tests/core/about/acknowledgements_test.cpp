/*
 * Checks how a JSON document becomes a set of libraries, credits and licence texts, and that read,
 * parse and decode failures all surface as one exception type. The tests build on the same valid
 * document: one reads it back field by field, one damages a single place per case, and one sends
 * it through a disk file and compares the result with a direct decode.
 */
#include "core/about/Acknowledgements.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sorvane::core;
using nlohmann::json;

namespace {
// The second library leaves out both version and text, so it covers absent optional keys. The app
// credit sits between two website credits, so filtering by scope has something to skip.
json document() {
    return json::parse(R"({
        "libraries": [
            {"name": "ICU", "version": "72.1", "licence": "Unicode", "url": "https://icu.unicode.org", "text": "unicode"},
            {"name": "nlohmann/json", "licence": "MIT", "url": "https://json.nlohmann.me"}
        ],
        "credits": [
            {"name": "Site font", "by": "A", "licence": "OFL", "url": "u1", "note": "n1", "scope": "website"},
            {"name": "Sounds", "by": "B", "licence": "CC0", "url": "u2", "note": "n2", "scope": "app"},
            {"name": "Site icons", "by": "C", "licence": "MIT", "url": "u3", "note": "n3", "scope": "website"}
        ],
        "texts": {"unicode": "UNICODE LICENSE V3"}
    })");
}

std::vector<std::string> names(const std::vector<Acknowledgements::Credit>& credits) {
    std::vector<std::string> out;
    for (const auto& c : credits)
        out.push_back(c.name);
    return out;
}
} // namespace

TEST(Acknowledgements, DecodesLibrariesCreditsAndTexts) {
    const auto a = Acknowledgements::decode(document());
    ASSERT_EQ(a.libraries.size(), 2u);
    EXPECT_EQ(a.libraries[0].version, "72.1");
    EXPECT_EQ(a.libraries[0].text, "unicode");
    EXPECT_EQ(a.libraries[1].version, std::nullopt); // optional keys may be absent
    EXPECT_EQ(a.libraries[1].text, std::nullopt);
    // The result must keep document order: the first and third credits stay, the second is
    // dropped.
    EXPECT_EQ(names(a.creditsFor(Acknowledgements::Scope::website)),
              (std::vector<std::string>{"Site font", "Site icons"}));
    EXPECT_EQ(names(a.creditsFor(Acknowledgements::Scope::app)), std::vector<std::string>{"Sounds"});
    EXPECT_EQ(a.text("unicode"), "UNICODE LICENSE V3");
    // Texts are looked up by their key in "texts", not by licence name: "MIT" is the licence of a
    // library here but has no text.
    EXPECT_EQ(a.text("MIT"), std::nullopt);
}

TEST(Acknowledgements, AMissingRequiredKeyOrWrongTypeFailsTheWholeFile) {
    struct Case {
        const char* name;
        json::json_pointer pointer;
        std::optional<json> replacement; // none: remove the key
    } cases[] = {
        {"credit without note", json::json_pointer("/credits/1/note"), std::nullopt},
        {"credit with an unknown scope", json::json_pointer("/credits/0/scope"), json("everywhere")},
        {"library without licence", json::json_pointer("/libraries/1/licence"), std::nullopt},
        {"library without url", json::json_pointer("/libraries/0/url"), std::nullopt},
        {"library with a numeric version", json::json_pointer("/libraries/0/version"), json(72)},
        {"library name null", json::json_pointer("/libraries/0/name"), json(nullptr)},
        {"no texts", json::json_pointer("/texts"), std::nullopt},
        {"no credits", json::json_pointer("/credits"), std::nullopt},
        {"texts not strings", json::json_pointer("/texts/unicode"), json::array()},
        {"libraries not an array", json::json_pointer("/libraries"), json::object()},
    };
    for (const auto& c : cases) {
        // A new document for each case keeps the damage of one from hiding the result of the next.
        auto doc = document();
        if (c.replacement) {
            doc[c.pointer] = *c.replacement;
        } else {
            // The last key is erased from its parent object: "/credits/1/note" splits into
            // "/credits/1" and "note".
            doc[c.pointer.parent_pointer()].erase(c.pointer.back());
        }
        EXPECT_THROW(Acknowledgements::decode(doc), AcknowledgementsError) << c.name;
    }
    EXPECT_THROW(Acknowledgements::decode(json::array()), AcknowledgementsError);
}

TEST(Acknowledgements, LoadReportsReadAndDecodeErrors) {
    const sorvane::testing::TempFolder scratch;
    const auto& dir = scratch.path();
    const auto file = dir / "acknowledgements.json";

    EXPECT_THROW(Acknowledgements::load(dir / "missing.json"), AcknowledgementsError);
    // The temporary stream closes at the end of the statement, so the text is on disk before load
    // reads it. It stops inside an array, which makes parsing itself fail.
    std::ofstream(file) << "{\"libraries\": [";
    EXPECT_THROW(Acknowledgements::load(file), AcknowledgementsError);
    // Opening the file again truncates it, so nothing of the broken text remains.
    std::ofstream(file) << document().dump();
    EXPECT_EQ(Acknowledgements::load(file), Acknowledgements::decode(document()));
}
