/*
 * Verifies how StyleSettings turns an application id into writing options: the id leads to a
 * category, the category to a tone, and the tone is combined with the on/off switches. User
 * assignments lie over a built-in table, so the tests check both which of the two answers and what
 * is kept in assigned. The JSON form is tested for what it forgives, what it refuses and whether
 * it survives a round trip.
 */
#include "core/settings/StyleSettings.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sorvane::core;
using namespace sorvane::text;
using nlohmann::json;
using Ids = std::vector<std::string>;

TEST(AppCategory, RawValuesAndTitles) {
    struct Case {
        AppCategory category;
        const char* raw;
        const char* title;
    } cases[] = {
        {AppCategory::personal, "personal", "Personal messages"},
        {AppCategory::work, "work", "Work messages"},
        {AppCategory::email, "email", "Email"},
        {AppCategory::other, "other", "Other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppCategories::rawValue(c.category), c.raw);
        EXPECT_EQ(AppCategories::fromRawValue(c.raw), c.category);
        EXPECT_EQ(AppCategories::title(c.category), c.title);
    }
    // Stored text is case sensitive: "Email" is the title of this category, while its raw value is
    // "email".
    EXPECT_EQ(AppCategories::fromRawValue("Email"), std::nullopt);
    EXPECT_EQ(AppCategories::allCases,
              (std::array{AppCategory::personal, AppCategory::work, AppCategory::email, AppCategory::other}));
}

TEST(StyleSettings, CategoryOfAnApplication) {
    // Nothing is assigned here, so the built-in table alone decides.
    const StyleSettings settings;
    struct Case {
        // No id, an empty id and an id missing from the table all end in other, so a caller needs
        // no special case for an unknown application.
        std::optional<std::string_view> id;
        AppCategory expected;
    } cases[] = {
        {std::nullopt, AppCategory::other},           {"com.apple.mail", AppCategory::email},
        {"com.apple.Mail", AppCategory::other}, // compared exactly
        {"com.apple.mail.extra", AppCategory::other}, {"com.hnc.Discord", AppCategory::personal},
        {"com.microsoft.teams2", AppCategory::work},  {"org.mozilla.Thunderbird", AppCategory::email},
        {"thunderbird", AppCategory::email},          {"org.signal.Signal", AppCategory::personal},
        {"TelegramDesktop", AppCategory::personal},   {"Slack", AppCategory::work},
        {"teams-for-linux", AppCategory::work},       {"org.gnome.Geary", AppCategory::email},
        {"org.gnome.gedit", AppCategory::other},      {"", AppCategory::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings.category(c.id), c.expected) << (c.id ? *c.id : "(none)");
}

TEST(StyleSettings, AssignmentsOverrideTheBuiltInTableAndKeepOnlyDifferences) {
    StyleSettings s;
    s.assign("com.apple.mail", AppCategory::work);
    EXPECT_EQ(s.category("com.apple.mail"), AppCategory::work);
    // Assigning the category that the built-in table gives anyway erases the override, which is
    // why assigned is empty again afterwards.
    s.assign("com.apple.mail", AppCategory::email);
    EXPECT_EQ(s.category("com.apple.mail"), AppCategory::email);
    EXPECT_TRUE(s.assigned.empty());

    // The built-in row can't be deleted, so removal stores an explicit other on top of it. Without
    // that entry the lookup would fall back to personal.
    s.remove("com.hnc.Discord");
    EXPECT_EQ(s.assigned, (StyleSettings::AppTable{{"com.hnc.Discord", AppCategory::other}}));
    const auto personal = s.apps(AppCategory::personal);
    const auto other = s.apps(AppCategory::other);
    EXPECT_EQ(std::count(personal.begin(), personal.end(), "com.hnc.Discord"), 0);
    EXPECT_EQ(other, Ids{"com.hnc.Discord"});

    // A user-added application keeps an explicit other entry when removed, too.
    s.assign("org.gnome.gedit", AppCategory::work);
    s.remove("org.gnome.gedit");
    EXPECT_EQ(s.assigned.at("org.gnome.gedit"), AppCategory::other);
    // The stored entries are what put these ids in the list. An unknown id that merely falls back
    // to other isn't listed anywhere.
    EXPECT_EQ(s.apps(AppCategory::other), (Ids{"com.hnc.Discord", "org.gnome.gedit"}));
}

TEST(StyleSettings, AppsInACategoryAreTheSortedBuiltInAndAssignedIds) {
    StyleSettings s;
    Ids work = s.apps(AppCategory::work);
    EXPECT_TRUE(std::is_sorted(work.begin(), work.end()));
    // A count of exactly one catches a missing id as well as one listed twice.
    for (const char* id : {"com.microsoft.teams", "com.microsoft.teams2", "com.tinyspeck.slackmacgap",
                           "com.slack.Slack", "teams-for-linux"})
        EXPECT_EQ(std::count(work.begin(), work.end(), id), 1) << id;
    // The ids are collected in the table's own order and compared without sorting, so this also
    // relies on builtIn() running in sorted order.
    Ids expectedWork;
    for (const auto& [id, category] : StyleSettings::builtIn())
        if (category == AppCategory::work) expectedWork.push_back(id);
    EXPECT_EQ(work, expectedWork);

    // Every built-in entry falls into exactly one category; other is empty without assignments.
    std::size_t total = 0;
    for (const auto category : AppCategories::allCases)
        total += s.apps(category).size();
    EXPECT_EQ(total, StyleSettings::builtIn().size());
    EXPECT_TRUE(s.apps(AppCategory::other).empty());

    // An id outside the built-in table must be merged into its sorted place, not appended at the
    // end.
    s.assign("org.gnome.Fractal", AppCategory::work);
    work = s.apps(AppCategory::work);
    EXPECT_EQ(std::count(work.begin(), work.end(), "org.gnome.Fractal"), 1);
    EXPECT_TRUE(std::is_sorted(work.begin(), work.end()));
}

TEST(StyleSettings, BuiltInTableKeepsTheFifteenMacEntries) {
    const std::pair<const char*, AppCategory> mac[] = {
        {"com.apple.MobileSMS", AppCategory::personal},
        {"net.whatsapp.WhatsApp", AppCategory::personal},
        {"desktop.WhatsApp", AppCategory::personal},
        {"ru.keepcoder.Telegram", AppCategory::personal},
        {"org.telegram.desktop", AppCategory::personal},
        {"org.whispersystems.signal-desktop", AppCategory::personal},
        {"com.hnc.Discord", AppCategory::personal},
        {"com.tinyspeck.slackmacgap", AppCategory::work},
        {"com.microsoft.teams2", AppCategory::work},
        {"com.microsoft.teams", AppCategory::work},
        {"com.apple.mail", AppCategory::email},
        {"com.microsoft.Outlook", AppCategory::email},
        {"com.superhuman.electron", AppCategory::email},
        {"com.readdle.SparkDesktop", AppCategory::email},
        {"com.readdle.smartemail-Mac", AppCategory::email},
    };
    // at() throws for a missing id, so a deleted entry fails the test just as a changed category
    // does. Further entries in the table are allowed.
    for (const auto& [id, category] : mac)
        EXPECT_EQ(StyleSettings::builtIn().at(id), category) << id;
}

TEST(StyleSettings, TonesAndOptions) {
    StyleSettings s;
    // No tone is stored yet, so formal is the answer for a category without an entry.
    for (const auto category : AppCategories::allCases)
        EXPECT_EQ(s.tone(category), Tone::formal);
    s.setTone(Tone::veryCasual, AppCategory::personal);
    s.setTone(Tone::casual, AppCategory::other);
    s.formatLists = true;
    // Signal is personal and so very casual, no id falls to other and so casual, and mail is
    // email, which has no tone set and stays formal. The third value is formatLists: true here,
    // false in the untouched settings below.
    EXPECT_EQ(s.options("org.signal.Signal"), (StyleOptions{true, true, true, false, Tone::veryCasual}));
    EXPECT_EQ(s.options(std::nullopt), (StyleOptions{true, true, true, false, Tone::casual}));
    EXPECT_EQ(s.options("com.apple.mail"), (StyleOptions{true, true, true, false, Tone::formal}));
    EXPECT_EQ(StyleSettings().options(std::nullopt), (StyleOptions{true, true, false, false, Tone::formal}));
}

TEST(StyleSettings, DecodingIsTolerantOfBadMapEntries) {
    struct Case {
        const char* name;
        const char* text;
        // Nullopt means that decode() refuses the whole text; a value equal to the defaults means
        // that it accepted the text but found nothing usable.
        std::optional<StyleSettings> expected;
    };
    StyleSettings defaults;
    StyleSettings emailCasual;
    emailCasual.tones = {{AppCategory::email, Tone::casual}};
    StyleSettings switches;
    switches.removeFillers = false;
    switches.emoji = true;
    StyleSettings assignedWork;
    assignedWork.assigned = {{"org.gnome.gedit", AppCategory::work}};
    // Bad input is handled at three levels. An unknown category or tone name loses just its own
    // entry, so "email" survives next to "inbox". A map of the wrong type, or one with a value
    // that isn't a string, is dropped whole, even its good entries. A switch of the wrong type, or
    // a top level that isn't an object, fails the decode. Null counts as absent.
    const Case cases[] = {
        {"empty object", "{}", defaults},
        {"null switch keeps the default", R"({"emoji": null})", defaults},
        {"switches", R"({"removeFillers": false, "emoji": true, "unknown": [1]})", switches},
        {"tone entries filtered", R"({"tones": {"email": "casual", "inbox": "casual", "work": "loud"}})",
         emailCasual},
        {"tones a number", R"({"tones": 5})", defaults},
        {"tones with a non-string value", R"({"tones": {"email": "casual", "work": 1}})", defaults},
        {"assigned entries filtered",
         R"({"assigned": {"org.gnome.gedit": "work", "x": "inbox", "y": "Work"}})", assignedWork},
        {"assigned an array", R"({"assigned": ["work"]})", defaults},
        {"emoji a string", R"({"emoji": "yes"})", std::nullopt},
        {"fillers a number", R"({"removeFillers": 1})", std::nullopt},
        {"an array", "[]", std::nullopt},
        {"not JSON", "{\"emoji\": tru", std::nullopt},
        {"a string", "\"{}\"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StyleSettings::decode(c.text), c.expected) << c.name;
}

TEST(StyleSettings, EncodingWritesAllSixKeysCompactlyAndRoundTrips) {
    // Compared as plain text, so the alphabetical key order and the lack of spaces are part of
    // what is fixed here. Empty maps are written out as well.
    EXPECT_EQ(StyleSettings().encoded(), R"({"assigned":{},"emoji":false,"fixBacktracking":true,)"
                                         R"("formatLists":false,"removeFillers":true,"tones":{}})");
    StyleSettings s;
    s.fixBacktracking = false;
    s.setTone(Tone::veryCasual, AppCategory::work);
    s.setTone(Tone::casual, AppCategory::other);
    s.assign("com.apple.mail", AppCategory::personal);
    s.remove("com.hnc.Discord");
    const auto text = s.encoded();
    // Parsed before comparing, so the order of the entries doesn't matter here.
    EXPECT_EQ(json::parse(text)["tones"], json::parse(R"({"work": "veryCasual", "other": "casual"})"));
    // Both entries differ from the built-in table, which has email and personal for these ids, so
    // both have to be written.
    EXPECT_EQ(json::parse(text)["assigned"],
              json::parse(R"({"com.apple.mail": "personal", "com.hnc.Discord": "other"})"));
    EXPECT_EQ(StyleSettings::decode(text), s);

    // An id that is not valid UTF-8 does not make the whole value unencodable.
    s.assign("bad\xff", AppCategory::work);
    // By default nlohmann::json throws when it dumps invalid UTF-8, so encoded() has to deal with
    // the bad byte itself. Just success is checked, not equality, because the id need not come
    // back unchanged.
    EXPECT_TRUE(StyleSettings::decode(s.encoded()).has_value());
}
