#pragma once
// English number words to digits: "five" → "5", "twenty one" → "21", "three hundred and two" → "302".

#include <string>
#include <vector>

namespace sorvane::worker {

namespace NumberWords {
// Rewrites every run of number words in a list of lower-case words into one token of digits. Words
// that are not part of a number pass through unchanged; "and" is kept unless it joins a hundred or a
// scale word to a following number word.
std::vector<std::string> toDigits(const std::vector<std::string>& words);
} // namespace NumberWords

} // namespace sorvane::worker
