/*
 * Checks the feedback mail link, from gathering the system details to the encoded mailto URL.
 * Details come from info JSON, an operating system name and a model, each replaced by "unknown"
 * when unusable; body and subject are built from them, then percent-encoded into the query. The
 * tests compare exact strings and also decode a link to prove that the values survive the trip.
 */
#include "core/about/FeedbackMail.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sorvane::core;
namespace FM = sorvane::core::FeedbackMail;

namespace {
// The values are in field order: app version, build, system, model.
FM::SystemInfo sample() {
    return {"1.4.2", "57", "Debian GNU/Linux 12 (bookworm)", "ThinkPad X1 Carbon"};
}

// Reverses %XX escapes, for checking that encoding loses nothing.
std::string decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must exist, so a '%' with fewer than two characters after it is copied
        // as it stands. For "%2F" the loop appends '/' and skips the two digits; its own increment
        // passes the '%'.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

TEST(FeedbackMail, BodyEndsWithVersionSystemAndModel) {
    const auto body = FM::body(sample());
    EXPECT_EQ(body, "What happened, and what did you expect?\n\n\n\n---\nSorvane 1.4.2 (57)\n"
                    "Debian GNU/Linux 12 (bookworm)\nThinkPad X1 Carbon");
    EXPECT_EQ(FM::subject(sample()), "Sorvane feedback (1.4.2)");
}

TEST(FeedbackMail, UrlEncodesEverythingOutsideTheUnreservedSet) {
    EXPECT_EQ(
        FM::url(sample()),
        "mailto:feedback@sorvane.app?subject=Sorvane%20feedback%20%281.4.2%29"
        "&body=What%20happened%2C%20and%20what%20did%20you%20expect%3F%0A%0A%0A%0A---%0A"
        "Sorvane%201.4.2%20%2857%29%0ADebian%20GNU%2FLinux%2012%20%28bookworm%29%0AThinkPad%20X1%20Carbon");

    struct Case {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"a&b=c+d?e", "a%26b%3Dc%2Bd%3Fe"},
        {"-._~AZaz09", "-._~AZaz09"},
        {"#%/ :", "%23%25%2F%20%3A"},
        {"\xc3\xa9", "%C3%A9"}, // UTF-8 bytes, upper-case hex
        {"\xff", "%FF"},        // a stray byte is still encoded
    };
    for (const auto& c : cases)
        EXPECT_EQ(FM::percentEncoded(c.text), c.encoded) << c.text;
    // The explicit length is needed because a plain C string would end at the zero byte and leave
    // only "a".
    EXPECT_EQ(FM::percentEncoded(std::string_view("a\0b", 3)), "a%00b");
}

TEST(FeedbackMail, QueryCharactersInValuesCannotBreakTheQuery) {
    // The version carries the characters that would start a new parameter or fragment if they
    // reached the link raw.
    const FM::SystemInfo info{"1.0&body=x?y+z", "1#2", "Linux", "PC"};
    const auto link = FM::url(info);
    const auto query = link.substr(link.find('?') + 1);
    EXPECT_EQ(query.find('?'), std::string::npos);
    // One '&' separates the two parameters and one '=' follows each key; a raw one from a value
    // would raise these counts.
    EXPECT_EQ(std::count(query.begin(), query.end(), '&'), 1);
    EXPECT_EQ(std::count(query.begin(), query.end(), '='), 2);
    EXPECT_EQ(query.find('#'), std::string::npos);
    const auto amp = query.find('&');
    // "subject=" has 8 characters, so the value starts at index 8 and is amp - 8 long.
    EXPECT_EQ(decoded(query.substr(std::string("subject=").size(), amp - 8)), FM::subject(info));
    EXPECT_EQ(decoded(query.substr(amp + std::string("&body=").size())), FM::body(info));
}

TEST(FeedbackMail, SystemInfoFallsBackToUnknown) {
    // The build is the number 57, not a string, so it becomes "unknown" rather than "57". White
    // space around the system and model is trimmed.
    const auto info = nlohmann::json::parse(R"({"CFBundleShortVersionString":"1.4.2","CFBundleVersion":57})");
    EXPECT_EQ(FM::SystemInfo::from(&info, " Debian GNU/Linux 12 (bookworm)\n", "  20XW0055GE \n"),
              (FM::SystemInfo{"1.4.2", "unknown", "Debian GNU/Linux 12 (bookworm)", "20XW0055GE"}));
    // A model of only white space is empty once trimmed and counts as missing.
    EXPECT_EQ(FM::SystemInfo::from(nullptr, std::nullopt, " \n"),
              (FM::SystemInfo{"unknown", "unknown", "unknown", "unknown"}));
    const auto array = nlohmann::json::parse(R"(["1.4.2"])");
    EXPECT_EQ(FM::SystemInfo::from(&array, "", std::nullopt).appVersion, "unknown");
}

TEST(FeedbackMail, PrettyNameFromOsRelease) {
    // The key must start its line, the last assignment wins, and an empty value counts as none.
    // Inside double quotes a backslash is dropped before a quote, '$' or another backslash, but
    // "\n" stays as two characters.
    struct Case {
        const char* contents;
        std::optional<std::string> expected;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Fedora Linux 39 (Workstation Edition)'", "Fedora Linux 39 (Workstation Edition)"},
        {"PRETTY_NAME=Arch\\ Linux\r\n", "Arch Linux"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\$HOME \\\\ \\n\"", "Say \"hi\" $HOME \\ \\n"},
        {"# PRETTY_NAME=\"commented\"\nNAME=x", std::nullopt},
        {"XPRETTY_NAME=\"other key\"", std::nullopt},
        {"PRETTY_NAME=\"\"", std::nullopt},
        {"PRETTY_NAME=\"First\"\nPRETTY_NAME=\"Second\"", "Second"},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FM::prettyName(c.contents), c.expected) << c.contents;
}
