/*
 * Checks how changelog text turns into lists of bullets. Release notes in HTML are scanned for
 * list items. JSON is decoded into entries, which are then looked up by version, and the file
 * loader is tried on real files in a temporary folder. Bad JSON yields no changelog at all rather
 * than a partial one, while notes without items yield an empty list.
 */
#include "core/update/Changelog.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sorvane::core;
using Bullets = std::vector<std::string>;

TEST(Changelog, BulletsFromReleaseNotes) {
    // The order of decoding matters in the entity row: "&amp;lt;" must end as "&lt;". Were "&amp;"
    // replaced first, the result would be decoded a second time into "<". Tags are likewise
    // removed before entities are decoded, so "&lt;i&gt;" survives as the text "<i>".
    struct Case {
        const char* name;
        const char* html;
        Bullets expected;
    } cases[] = {
        {"three items, one blank",
         "<ul><li><b>Faster</b> start</li><li> </li><li>Fix &amp; polish</li></ul>",
         {"Faster start", "Fix & polish"}},
        {"no list item", "<p>Faster start</p>", {}},
        {"empty text", "", {}},
        {"items without closing tags", "<li>One\n<li>Two\n", {"One", "Two"}},
        {"text after the closing tag is dropped", "<li>One</li> trailing <p>x</p>", {"One"}},
        {"entities in order, &amp; last",
         "<li>&amp;lt; &lt;b&gt; &quot;q&quot; it&#39;s</li>",
         {"&lt; <b> \"q\" it's"}},
        {"an escaped tag stays as text", "<li>a &lt;i&gt;tag&lt;/i&gt;</li>", {"a <i>tag</i>"}},
        {"nested markup and line breaks",
         "<li>\n  <a href=\"x\">Link</a> <em>now</em>\r\n</li>",
         {"Link now"}},
        {"an empty pair of brackets is no tag", "<li>a <> b</li>", {"a <> b"}},
        {"an unclosed bracket is kept", "<li>a < b</li>", {"a < b"}},
        {"upper-case tags are not items", "<LI>One</LI>", {}},
        {"item holding only a tag", "<li><br></li><li>x</li>", {"x"}},
        {"unicode white space trimmed", "<li>\u00A0\u2003Done\u2028</li>", {"Done"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Changelog::bullets(c.html), c.expected) << c.name;
}

// Two entries share version 1.4.2 and both are kept, but a lookup returns the first, so "shadowed"
// never comes back. The unknown member "extra" does not cause a refusal.
TEST(Changelog, DecodesEntriesAndFindsChangesByExactVersion) {
    const auto log = Changelog::decode(nlohmann::json::parse(R"([
        {"version": "1.4.2", "changes": ["Faster start", "Fix & polish"]},
        {"version": "1.4.1", "changes": []},
        {"version": "1.4.2", "changes": ["shadowed"], "extra": true}
    ])"));
    ASSERT_TRUE(log.has_value());
    ASSERT_EQ(log->entries.size(), 3u);
    EXPECT_EQ(log->changes("1.4.2"), (Bullets{"Faster start", "Fix & polish"}));
    // A known version without changes gives an empty list, which callers can tell from the nullopt
    // of an unknown version.
    EXPECT_EQ(log->changes("1.4.1"), Bullets{});
    EXPECT_EQ(log->changes("1.4"), std::nullopt);
    EXPECT_EQ(log->changes("1.4.2 "), std::nullopt);
    EXPECT_EQ(log->changes("9.9"), std::nullopt);
}

TEST(Changelog, RejectsMalformedDocuments) {
    for (const char* text : {
             R"({"version": "1", "changes": []})",
             R"([{"version": "1"}])",
             R"([{"changes": []}])",
             R"([{"version": 1, "changes": []}])",
             R"([{"version": "1", "changes": "one"}])",
             R"([{"version": "1", "changes": ["a", 2]}])",
             R"(["1.0"])",
             R"(null)",
         })
        EXPECT_EQ(Changelog::decode(nlohmann::json::parse(text)), std::nullopt) << text;
    // An empty array is a valid changelog with no entries, unlike null above.
    EXPECT_EQ(Changelog::decode(nlohmann::json::parse("[]")), Changelog{});
}

class ChangelogFile : public ::testing::Test {
protected:
    // Must stay declared before dir, which is initialised from it; members are initialised in
    // declaration order.
    sorvane::testing::TempFolder scratch;
    const std::filesystem::path dir = scratch.path();
    std::filesystem::path write(const std::string& contents) {
        const auto path = dir / "changelog.json";
        // The temporary stream is closed at the end of this statement, so the contents are on disk
        // before the path is returned. Each call replaces the previous contents.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
};

TEST_F(ChangelogFile, LoadGivesNoneOnAnyError) {
    EXPECT_EQ(Changelog::load(dir / "missing.json"), std::nullopt);
    EXPECT_EQ(Changelog::load(dir), std::nullopt); // a directory
    EXPECT_EQ(Changelog::load(write("[{\"version\": \"1\", \"changes\": [\"a\"]")),
              std::nullopt); // truncated
    // The byte 0xff cannot occur in UTF-8, so the parser fails before it reaches the brackets.
    EXPECT_EQ(Changelog::load(write("\xff\xfe[]")), std::nullopt);
    // In a raw string the escape reaches the JSON parser undecoded; the parser turns it into the
    // two UTF-8 bytes c3 a9 expected below.
    const auto good = Changelog::load(write(R"([{"version": "2.0", "changes": ["New \u00e9"]}])"));
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->changes("2.0"), Bullets{"New \xc3\xa9"});
}
