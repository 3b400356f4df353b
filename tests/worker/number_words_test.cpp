#include "worker/NumberWords.h"

#include <gtest/gtest.h>
#include <sstream>

using sorvane::worker::NumberWords::toDigits;

namespace {
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}
std::string joined(const std::vector<std::string>& ws) {
    std::string out;
    for (const auto& w : ws)
        out += (out.empty() ? "" : " ") + w;
    return out;
}
} // namespace

TEST(NumberWords, RunsOfNumberWordsBecomeDigits) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"five", "5"},
        {"twenty one", "21"},
        {"i have five apples", "i have 5 apples"},
        {"ninety nine bottles", "99 bottles"},
        {"one hundred", "100"},
        {"three hundred and two", "302"},
        {"two thousand and five", "2005"},
        {"one thousand two hundred thirty four", "1234"},
        {"seven million three hundred thousand", "7300000"},
        {"fifteen", "15"},
        {"zero", "0"},
        {"twenty", "20"},
        // Two numbers in a row stay two numbers.
        {"five six", "5 6"},
        {"twenty thirty", "20 30"},
        {"twelve five", "12 5"},
        {"zero five", "0 5"},
        // "and" stays a word unless it joins hundred or a scale word to a number.
        {"five and six", "5 and 6"},
        {"one hundred and", "100 and"},
        {"rock and roll", "rock and roll"},
        // Scale words without a number before them are words.
        {"hundred years", "hundred years"},
        {"thousand island", "thousand island"},
        {"", ""},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(joined(toDigits(words(in))), expected) << in;
}
