/*
 * Parses version texts into a list of release numbers and a list of pre-release parts, and orders
 * them. Parsing validates every part and gives up at the first bad one, so the comparison can rely
 * on non-empty, well-formed parts. Equality goes through the same comparison, so two versions with
 * different texts can be equal.
 */
#include "core/update/Version.h"

#include <algorithm>
#include <charconv>

namespace sorvane::core {

namespace {

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part.
// parse relies on this, since its character checks refuse empty parts. The views point into text.
std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool tagCharacters(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

std::strong_ordering compareTagPart(const std::string& a, const std::string& b) {
    // Digits are compared as text, so a tag number of any length works without overflow. "10"
    // follows "9" because it is longer, "007" equals "7", and "0" is stripped to an empty string.
    const bool an = allDigits(a), bn = allDigits(b);
    if (an && bn) {
        // Numbers without leading zeros order by length first, then digit by digit.
        const auto as = a.substr(std::min(a.find_first_not_of('0'), a.size())),
                   bs = b.substr(std::min(b.find_first_not_of('0'), b.size()));
        if (as.size() != bs.size()) return as.size() <=> bs.size();
        return as.compare(bs) <=> 0;
    }
    if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
    // Words compare by character code, so capitals come first: "RC" is before "beta".
    return a.compare(b) <=> 0;
}

} // namespace

std::optional<Version> Version::parse(std::string_view text) {
    Version v;
    v.text_ = std::string(text);
    const auto dash = text.find('-');
    // Without a dash this is the whole text. Only the first dash separates; a second one falls
    // into the tag, where tagCharacters refuses it.
    const std::string_view release = text.substr(0, dash);
    for (const auto part : split(release, '.')) {
        if (!allDigits(part)) return std::nullopt;
        unsigned long long n = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), n);
        // A number too large for unsigned long long is reported here and refused, not wrapped.
        if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
        v.numbers_.push_back(n);
    }
    // "1.0-" gets in here with an empty tag, which yields one empty part and is refused.
    if (dash != std::string_view::npos) {
        for (const auto part : split(text.substr(dash + 1), '.')) {
            if (!tagCharacters(part)) return std::nullopt;
            v.preRelease_.emplace_back(part);
        }
    }
    return v;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
    const std::size_t n = std::max(numbers_.size(), other.numbers_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto a = i < numbers_.size() ? numbers_[i] : 0,
                   b = i < other.numbers_.size() ? other.numbers_[i] : 0;
        if (a != b) return a <=> b;
    }
    if (preRelease_.empty() != other.preRelease_.empty())
        return preRelease_.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    const std::size_t m = std::min(preRelease_.size(), other.preRelease_.size());
    for (std::size_t i = 0; i < m; ++i)
        if (const auto c = compareTagPart(preRelease_[i], other.preRelease_[i]); c != 0) return c;
    // All shared parts are equal, so the longer tag is later: "beta" comes before "beta.1".
    return preRelease_.size() <=> other.preRelease_.size();
}

} // namespace sorvane::core
