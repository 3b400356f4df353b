/*
 * Compares inserted text with the user's edit and turns the differences into corrections. fixes
 * splits both into tokens, aligns them on their longest common subsequence and hands each
 * differing run to check. That accepts a run either for its capitals alone or because both sides
 * sound alike, as measured by soundKey and distance. Nothing is kept between calls; the word tests
 * come from the caller, and isKnownWord must hold a callable.
 */
#include "core/rules/Corrections.h"

#include "text/Chars.h"
#include "text/Utf8.h"

#include <algorithm>

namespace sorvane::core::Corrections {

namespace {

icu::UnicodeString joinedTexts(const text::TokenList& tokens) {
    icu::UnicodeString out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i) out.append(u' ');
        out.append(tokens[i].text);
    }
    return out;
}

// Counts code points, not UTF-16 units, so a letter stored as a surrogate pair counts once.
std::int32_t letterCount(const icu::UnicodeString& text) {
    std::int32_t count = 0;
    for (std::int32_t i = 0, n = text.length(); i < n;) {
        const UChar32 c = text.char32At(i);
        if (text::Chars::isLetter(c)) ++count;
        i += U16_LENGTH(c);
    }
    return count;
}

std::vector<UChar32> scalars(const icu::UnicodeString& text) {
    std::vector<UChar32> out;
    out.reserve(static_cast<std::size_t>(text.length()));
    for (std::int32_t i = 0, n = text.length(); i < n;) {
        const UChar32 c = text.char32At(i);
        out.push_back(c);
        i += U16_LENGTH(c);
    }
    return out;
}

} // namespace

icu::UnicodeString soundKey(const icu::UnicodeString& text) {
    // Composed first, so that a decomposed accent stays with its letter instead of being dropped.
    const icu::UnicodeString lowered = text::Chars::key(text);
    icu::UnicodeString key;
    for (std::int32_t i = 0, n = lowered.length(); i < n;) {
        const UChar32 c = lowered.char32At(i);
        if (text::Chars::isLetter(c) || text::Chars::isNumber(c)) key.append(c);
        i += U16_LENGTH(c);
    }
    static const char16_t* const replacements[][2] = {
        {u"ph", u"f"}, {u"ck", u"k"}, {u"qu", u"kw"}, {u"c", u"k"},  {u"z", u"s"},
        {u"ee", u"i"}, {u"ie", u"i"}, {u"y", u"i"},   {u"oo", u"u"}, {u"ou", u"u"},
    };
    // Each pair runs once over the whole key, in table order, so "quick" becomes "quik" and then
    // "kwik". Doubled letters must still be present here: collapsing first would turn "cooper"
    // into "coper" and lose its "oo".
    for (const auto& [from, to] : replacements)
        key.findAndReplace(icu::UnicodeString(from), icu::UnicodeString(to));

    icu::UnicodeString collapsed;
    // -1 is no code point, so the first character is kept.
    UChar32 previous = -1;
    for (std::int32_t i = 0, n = key.length(); i < n;) {
        const UChar32 c = key.char32At(i);
        if (c != previous) collapsed.append(c);
        previous = c;
        i += U16_LENGTH(c);
    }
    return collapsed;
}

std::size_t distance(const icu::UnicodeString& a, const icu::UnicodeString& b) {
    const std::vector<UChar32> x = scalars(a), y = scalars(b);
    // One row of the edit table is enough: after round i, row[j] is the distance from the first i
    // code points of x to the first j of y. diagonal holds the previous row's value at j - 1,
    // which row[j - 1] has already overwritten.
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

std::optional<CorrectionFix> check(const text::TokenList& heardTokens, const text::TokenList& writtenTokens,
                                   const WordTest& isKnownWord, const WordTest& isLowercaseWord) {
    // An empty side fails too, so words merely added or merely deleted are not learned.
    auto wordsOnly = [](const text::TokenList& tokens) {
        return !tokens.empty() && tokens.size() <= 3 &&
               std::all_of(tokens.begin(), tokens.end(), [](const text::Tok& t) { return t.isWord; });
    };
    if (!wordsOnly(heardTokens) || !wordsOnly(writtenTokens)) return std::nullopt;

    const icu::UnicodeString heard = joinedTexts(heardTokens);
    const icu::UnicodeString written = joinedTexts(writtenTokens);
    if (heard == written) return std::nullopt;
    if (letterCount(heard) < 3 || letterCount(written) < 3) return std::nullopt;

    const CorrectionFix fix{text::Utf8::encode(heard), text::Utf8::encode(written)};
    // Only capitals differ. Removing them all is not learned, and adding them is learned only if
    // some heard word fails the lower-case test: "github" to "GitHub" passes when "github" is no
    // such word, while "apple" to "Apple" is refused when "apple" is one.
    if (text::Chars::lower(heard) == text::Chars::lower(written)) {
        if (text::Chars::uppercaseCount(written) == 0) return std::nullopt;
        const WordTest& isLower = isLowercaseWord ? isLowercaseWord : isKnownWord;
        for (const auto& token : heardTokens)
            if (!isLower(text::Chars::lower(token.text))) return fix;
        return std::nullopt;
    }

    // Known words written without capitals count as a change of wording, however alike they sound,
    // as in "their" to "there".
    const bool rewording = std::all_of(writtenTokens.begin(), writtenTokens.end(), [&](const text::Tok& t) {
        return text::Chars::uppercaseCount(t.text) == 0 && isKnownWord(text::Chars::lower(t.text));
    });
    if (rewording) return std::nullopt;
    const icu::UnicodeString kh = soundKey(heard), kw = soundKey(written);
    if (kh.isEmpty() || kw.isEmpty()) return std::nullopt;
    const auto longer = static_cast<double>(std::max(scalars(kh).size(), scalars(kw).size()));
    // Up to 40% of the longer key may differ. "cooper netties" gives "kupernetis" and "Kubernetes"
    // gives "kubernetes": 2 edits over 10 characters is 0.2, so the fix is accepted.
    if (static_cast<double>(distance(kh, kw)) / longer <= 0.4) return fix;
    return std::nullopt;
}

std::vector<CorrectionFix> fixes(const icu::UnicodeString& inserted, const icu::UnicodeString& edited,
                                 const WordTest& isKnownWord, const WordTest& isLowercaseWord) {
    const text::TokenList a = text::Tokens::split(inserted), b = text::Tokens::split(edited);
    // Tokens compare by their composed text, so canonically equivalent spellings count as equal.
    std::vector<icu::UnicodeString> ka, kb;
    ka.reserve(a.size());
    kb.reserve(b.size());
    for (const auto& t : a)
        ka.push_back(text::Chars::exactKey(t.text));
    for (const auto& t : b)
        kb.push_back(text::Chars::exactKey(t.text));

    const std::size_t n = a.size(), m = b.size();
    // at(i, j) is the length of the longest common subsequence of the tokens from i and from j
    // onwards. The extra row and column stay zero as the base, so filling runs backwards. Memory
    // grows with the product of both token counts.
    std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return lcs[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = ka[i] == kb[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));

    struct Hunk {
        std::size_t a0, a1, b0, b1;
    };
    std::vector<Hunk> hunks;
    std::size_t i = 0, j = 0, h = 0, l = 0;
    auto close = [&] {
        if (h < i || l < j) hunks.push_back({h, i, l, j});
    };
    // h and l mark where the open run began; a match closes it before stepping past the matched
    // pair. For "meet cooper netties team" edited to "meet Kubernetes team", the run is tokens [1,
    // 3) against [1, 2). The bounds tests come first because the token arrays have no entry at n
    // or m.
    while (i < n || j < m) {
        if (i < n && j < m && ka[i] == kb[j]) {
            close();
            ++i;
            ++j;
            h = i;
            l = j;
        } else if (j < m && (i >= n || at(i, j + 1) >= at(i + 1, j))) {
            ++j;
        } else {
            ++i;
        }
    }
    close();
    if (hunks.empty() || hunks.size() > 3) return {};

    std::vector<CorrectionFix> out;
    for (const auto& hunk : hunks) {
        const text::TokenList heard(a.begin() + static_cast<std::ptrdiff_t>(hunk.a0),
                                    a.begin() + static_cast<std::ptrdiff_t>(hunk.a1));
        const text::TokenList written(b.begin() + static_cast<std::ptrdiff_t>(hunk.b0),
                                      b.begin() + static_cast<std::ptrdiff_t>(hunk.b1));
        // An inserted or deleted word forms a run with one empty side, which check refuses, so it
        // also cancels the good fixes found beside it.
        auto fix = check(heard, written, isKnownWord, isLowercaseWord);
        if (!fix) return {};
        out.push_back(std::move(*fix));
    }
    return out;
}

} // namespace sorvane::core::Corrections
