/*
 * Rewrites spoken numbers in a word list as digit tokens in one greedy pass from left to right. At
 * each position toDigits asks parseNumber for the longest number starting there; parseNumber sorts
 * words into kinds through lookup and goes on while each kind may follow the one before. The first
 * word that does not fit ends the number and is tried again as the start of another, so "five six"
 * gives "5" and "6". No state is kept between calls.
 */
#include "worker/NumberWords.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace sorvane::worker {

namespace {

enum class Kind { unit, teen, tens, hundred, scale, zero };

struct Value {
    Kind kind;
    std::int64_t value;
};

// Matches the exact spelling, so input must already be lower case. The keys are views of string
// literals, which live as long as the static table does.
std::optional<Value> lookup(std::string_view word) {
    static const std::unordered_map<std::string_view, Value> table = {
        {"zero", {Kind::zero, 0}},
        {"one", {Kind::unit, 1}},
        {"two", {Kind::unit, 2}},
        {"three", {Kind::unit, 3}},
        {"four", {Kind::unit, 4}},
        {"five", {Kind::unit, 5}},
        {"six", {Kind::unit, 6}},
        {"seven", {Kind::unit, 7}},
        {"eight", {Kind::unit, 8}},
        {"nine", {Kind::unit, 9}},
        {"ten", {Kind::teen, 10}},
        {"eleven", {Kind::teen, 11}},
        {"twelve", {Kind::teen, 12}},
        {"thirteen", {Kind::teen, 13}},
        {"fourteen", {Kind::teen, 14}},
        {"fifteen", {Kind::teen, 15}},
        {"sixteen", {Kind::teen, 16}},
        {"seventeen", {Kind::teen, 17}},
        {"eighteen", {Kind::teen, 18}},
        {"nineteen", {Kind::teen, 19}},
        {"twenty", {Kind::tens, 20}},
        {"thirty", {Kind::tens, 30}},
        {"forty", {Kind::tens, 40}},
        {"fifty", {Kind::tens, 50}},
        {"sixty", {Kind::tens, 60}},
        {"seventy", {Kind::tens, 70}},
        {"eighty", {Kind::tens, 80}},
        {"ninety", {Kind::tens, 90}},
        {"hundred", {Kind::hundred, 100}},
        {"thousand", {Kind::scale, 1000}},
        {"million", {Kind::scale, 1000000}},
        {"billion", {Kind::scale, 1000000000}},
    };
    const auto it = table.find(word);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// Parses the longest number starting at words[i]; returns its value and how many words it used
// (0 when words[i] does not start a number).
std::pair<std::int64_t, std::size_t> parseNumber(const std::vector<std::string>& words, std::size_t i) {
    // For "two thousand three hundred and two", "thousand" moves 2 * 1000 into total and clears
    // current, the rest builds 302 in current, and the result is 2302 with used = 6, the "and"
    // included.
    std::int64_t total = 0;   // completed groups (thousands, millions, ...)
    std::int64_t current = 0; // the group being built, 0..999
    std::optional<Kind> last; // kind of the previous number word
    std::int64_t lastScale = 0;
    std::size_t used = 0;

    for (std::size_t j = i; j < words.size(); ++j) {
        const auto v = lookup(words[j]);
        if (!v) {
            // "and" joins "hundred"/"thousand" to the number that follows: "one hundred and five".
            if (words[j] == "and" && last && (*last == Kind::hundred || *last == Kind::scale) &&
                j + 1 < words.size()) {
                const auto next = lookup(words[j + 1]);
                if (next &&
                    (next->kind == Kind::unit || next->kind == Kind::teen || next->kind == Kind::tens))
                    continue;
            }
            break;
        }
        // True where a fresh unit, teen or ten may follow: at the start, after "hundred" or after
        // a scale word.
        const bool groupOpen = !last || *last == Kind::hundred || *last == Kind::scale;
        bool accepted = false;
        switch (v->kind) {
        case Kind::zero:
            // "zero" is a number on its own only.
            if (!last) {
                used = j - i + 1;
                return {0, used};
            }
            break;
        case Kind::unit:
            // After a ten the unit completes it, 20 + 1 = 21. After another unit or a teen it is
            // refused and begins the next number.
            if (groupOpen || (*last == Kind::tens)) {
                current += v->value;
                accepted = true;
            }
            break;
        case Kind::teen:
        case Kind::tens:
            if (groupOpen && current % 100 == 0) {
                current += v->value;
                accepted = true;
            }
            break;
        case Kind::hundred:
            // Units and teens may come before "hundred", so "twelve hundred" is 1200 and current
            // can pass 999. The upper bound stops a second "hundred" in one group: "two hundred
            // five hundred" gives "205" and leaves the last word as it is.
            if (last && (*last == Kind::unit || *last == Kind::teen) && current > 0 && current < 100) {
                current *= 100;
                accepted = true;
            }
            break;
        case Kind::scale:
            // Scales must fall from left to right, and each needs a count of its own. In "two
            // thousand three million" the million is refused, giving "2003" followed by "million".
            if (current > 0 && (lastScale == 0 || v->value < lastScale) && last && *last != Kind::scale) {
                total += current * v->value;
                current = 0;
                lastScale = v->value;
                accepted = true;
            }
            break;
        }
        if (!accepted) break;
        last = v->kind;
        // Set only after a word is accepted, so the caller resumes exactly at the word that was
        // refused.
        used = j - i + 1;
    }
    // A scale or hundred word alone ("thousand") is not a number.
    if (used == 0) return {0, 0};
    return {total + current, used};
}

} // namespace

std::vector<std::string> NumberWords::toDigits(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    out.reserve(words.size());
    for (std::size_t i = 0; i < words.size();) {
        const auto [value, used] = parseNumber(words, i);
        if (used == 0) {
            out.push_back(words[i]);
            ++i;
            continue;
        }
        out.push_back(std::to_string(value));
        i += used;
    }
    return out;
}

} // namespace sorvane::worker
