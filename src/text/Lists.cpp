/*
 * A transcript becomes a numbered list only if its markers count up from one without doubt. format
 * collects the markers that marker finds, picks one run of a single type, and cuts the tokens
 * between them into items with text. Any doubt on the way gives none for the whole transcript,
 * never a partial list.
 */
#include "text/Lists.h"

#include "text/internal/Graphemes.h"

#include <array>
#include <unicode/uchar.h>

namespace sorvane::text::Lists {

namespace {

using icu::UnicodeString;

// Position carries the number: index k holds the words for item k + 1, so both lists need ten
// entries in counting order.
struct LanguageWords {
    std::vector<Chars::WordSet> ordinals;
    std::array<UnicodeString, 10> cardinals;
    UnicodeString numberWord;
};

LanguageWords build(std::array<std::initializer_list<const char*>, 10> ordinals,
                    std::array<const char*, 10> cardinals, const char* numberWord) {
    LanguageWords words;
    for (std::size_t k = 0; k < 10; ++k) {
        words.ordinals.emplace_back(ordinals[k]);
        words.cardinals[k] = Chars::nfc(Chars::u(cardinals[k]));
    }
    words.numberWord = Chars::nfc(Chars::u(numberWord));
    return words;
}

// The English, German and French words are each built once, on first use. Cardinals and the number
// word are composed to compare equal with the keys made from tokens.
const LanguageWords& words(StyleLanguage language) {
    static const LanguageWords en =
        build({{{"first", "firstly", "1st"},
                {"second", "secondly", "2nd"},
                {"third", "thirdly", "3rd"},
                {"fourth", "fourthly", "4th"},
                {"fifth", "fifthly", "5th"},
                {"sixth", "6th"},
                {"seventh", "7th"},
                {"eighth", "8th"},
                {"ninth", "9th"},
                {"tenth", "10th"}}},
              {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"}, "number");
    static const LanguageWords de =
        build({{{"erstens"},
                {"zweitens"},
                {"drittens"},
                {"viertens"},
                {"fünftens"},
                {"sechstens"},
                {"siebtens"},
                {"achtens"},
                {"neuntens"},
                {"zehntens"}}},
              {"eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn"}, "nummer");
    static const LanguageWords fr =
        build({{{"premièrement"},
                {"deuxièmement"},
                {"troisièmement"},
                {"quatrièmement"},
                {"cinquièmement"},
                {"sixièmement"},
                {"septièmement"},
                {"huitièmement"},
                {"neuvièmement"},
                {"dixièmement"}}},
              {"un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix"}, "numéro");
    return StyleLanguages::pick(language, en, de, fr);
}

bool isNonWord(const Tok& token, std::initializer_list<const char16_t*> texts) {
    if (token.isWord) return false;
    for (const char16_t* t : texts)
        if (token.text == t) return true;
    return false;
}

// Expects text already passed through Chars::key; "Three" as spoken would not equal "three".
std::optional<int> cardinal(const UnicodeString& lowered, const LanguageWords& w) {
    for (std::size_t k = 0; k < 10; ++k)
        if (lowered == w.cardinals[k]) return static_cast<int>(k) + 1;
    return std::nullopt;
}

} // namespace

std::optional<int> digit(const Tok& token) {
    if (!token.isWord || token.text.isEmpty()) return std::nullopt;
    bool allNumbers = true;
    Graphemes::forEachChar(token.text, [&](std::int32_t start, std::int32_t) {
        allNumbers = Chars::isNumber(token.text.char32At(start));
        return allNumbers;
    });
    if (!allNumbers) return std::nullopt;
    // Read as a decimal integer: every scalar must be a decimal digit ("½" reads as nothing).
    long value = 0;
    // Steps by whole code points, so digits stored as surrogate pairs are read correctly. "007"
    // gives 7, while "12" goes from 1 to 12 and is refused. As value is at most 10 before each
    // step, no length of input can overflow it.
    for (std::int32_t k = 0; k < token.text.length();) {
        const UChar32 c = token.text.char32At(k);
        const int32_t d = u_charDigitValue(c);
        if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER || d < 0) return std::nullopt;
        value = value * 10 + d;
        if (value > 10) return std::nullopt; // leading zeros keep it small; anything larger is out
        k += U16_LENGTH(c);
    }
    // Refuses "0" and "00", since list items count from one.
    if (value < 1) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> number(const Tok& token, StyleLanguage language) {
    if (auto d = digit(token)) return d;
    return cardinal(Chars::key(token.text), words(language));
}

std::optional<Marker> marker(const std::vector<Tok>& tokens, std::size_t i, StyleLanguage language) {
    if (i >= tokens.size() || !tokens[i].isWord) return std::nullopt;
    if (i > 0 && !isNonWord(tokens[i - 1], {u",", u".", u"?", u"!", u"\u2026", u":", u";"}))
        return std::nullopt;
    const LanguageWords& w = words(language);
    const UnicodeString word = Chars::key(tokens[i].text);
    for (std::size_t k = 0; k < 10; ++k)
        if (w.ordinals[k].containsKey(word))
            return Marker{i, i + 1, static_cast<int>(k) + 1, MarkerType::ordinal};
    // Covers both tokens, as in "number two" or "number 2". Without a number from 1 to 10 behind
    // it, the word is no marker.
    if (word == w.numberWord && i + 1 < tokens.size()) {
        if (auto m = number(tokens[i + 1], language)) return Marker{i, i + 2, *m, MarkerType::numbered};
    }
    if (auto k = cardinal(word, w)) return Marker{i, i + 1, *k, MarkerType::cardinal};
    // A bare digit needs a comma or full stop after it, otherwise "3 apples" at the start of a
    // sentence would count. That mark stays outside the marker and is trimmed later by text.
    if (auto d = digit(tokens[i]); d && i + 1 < tokens.size() && !tokens[i + 1].isWord) {
        const UnicodeString& next = tokens[i + 1].text;
        // In German "1." is the written ordinal, so it can share a run with "erstens"; in the
        // other languages it is a cardinal.
        if (language == StyleLanguage::de && next == u".") return Marker{i, i + 1, *d, MarkerType::ordinal};
        if (next == u"," || next == u".") return Marker{i, i + 1, *d, MarkerType::cardinal};
    }
    return std::nullopt;
}

std::optional<icu::UnicodeString> text(const std::vector<Tok>& tokens, std::size_t start, std::size_t end,
                                       bool capitalize) {
    // Clamping lets a caller pass an end beyond the list; a start at or past it gives none.
    end = std::min(end, tokens.size());
    if (start >= end) return std::nullopt;
    auto edge = [](const Tok& t) { return isNonWord(t, {u",", u";", u":", u"."}); };
    while (start < end && edge(tokens[start]))
        ++start;
    while (end > start && edge(tokens[end - 1]))
        --end;
    bool anyWord = false;
    for (std::size_t k = start; k < end; ++k)
        anyWord = anyWord || tokens[k].isWord;
    if (!anyWord) return std::nullopt;
    // A copy, because capitalising must not alter the caller's tokens.
    std::vector<Tok> part(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                          tokens.begin() + static_cast<std::ptrdiff_t>(end));
    if (capitalize) Tokens::capitalize(part.front());
    return Tokens::join(part);
}

std::optional<icu::UnicodeString> format(const std::vector<Tok>& tokens, StyleLanguage language) {
    std::vector<Marker> markers;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (auto m = marker(tokens, i, language)) markers.push_back(*m);

    // Markers before the first "one" are ignored and their words end up in the introduction.
    std::size_t first = 0;
    while (first < markers.size() && markers[first].n != 1)
        ++first;
    if (first == markers.size()) return std::nullopt;

    std::vector<Marker> run{markers[first]};
    for (std::size_t k = first + 1; k < markers.size(); ++k) {
        const Marker& m = markers[k];
        // Another type inside an item is skipped, so "first" and "second" still form a run with a
        // cardinal between them. The same type with a wrong number ends the run instead.
        if (m.type != run.front().type || m.start < run.back().end) continue;
        if (m.n != static_cast<int>(run.size()) + 1) break;
        run.push_back(m);
    }
    // Plain cardinals turn up in ordinary speech more easily than "first" or "number one", so they
    // need three items in a row, the others two.
    const std::size_t needed = run.front().type == MarkerType::cardinal ? 3 : 2;
    if (run.size() < needed) return std::nullopt;

    // A later marker of any kind saying the next number would make the run's end a guess.
    const int next = static_cast<int>(run.size()) + 1;
    for (const Marker& m : markers)
        if (m.start >= run.back().end && m.n == next) return std::nullopt;

    UnicodeString body;
    for (std::size_t k = 0; k < run.size(); ++k) {
        // An item reaches to the next marker of the run, the last one to the end of the text. For
        // "Shopping: first apples, second pears" the items are tokens [3, 5) and [6, 7), and the
        // comma at 4 is trimmed.
        const std::size_t end = k + 1 < run.size() ? run[k + 1].start : tokens.size();
        auto item = text(tokens, run[k].end, end, true);
        // An item without words rejects the whole list: in "one, two, three, go" only a comma lies
        // between the first two markers, so the text stays as spoken.
        if (!item) return std::nullopt;
        if (k > 0) body.append(u'\n');
        body.append(UnicodeString::fromUTF8(std::to_string(k + 1))).append(u". ").append(*item);
    }
    auto intro = text(tokens, 0, run.front().start, false);
    // Nothing but punctuation, or nothing at all, came before the first marker, so no heading line
    // is written. Otherwise trimming has removed a spoken colon and the one added below is not
    // doubled.
    if (!intro) return body;
    return UnicodeString(*intro).append(u":\n").append(body);
}

} // namespace sorvane::text::Lists
