#pragma once
// Release versions ("1.4.2", "2.0.0-beta.1") and their order, for deciding whether a release in the
// update feed is newer than the running program.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::core {

class Version {
public:
    // Dot-separated decimal numbers, optionally followed by "-" and a pre-release tag made of letters,
    // digits and dots. None for anything else (empty, blanks, letters in the numbers, a leading "v").
    static std::optional<Version> parse(std::string_view text);

    // Numbers compare numerically and missing ones count as 0 ("1.2" == "1.2.0"); a pre-release comes
    // before its release; pre-release tags compare part by part, numbers below words.
    std::strong_ordering operator<=>(const Version& other) const;
    bool operator==(const Version& other) const { return (*this <=> other) == 0; }

    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::vector<unsigned long long> numbers_;
    std::vector<std::string> preRelease_;
};

} // namespace sorvane::core
