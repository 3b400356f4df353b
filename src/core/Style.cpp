/*
 * Answers two questions about a text: which style language it is in, and whether a word keeps its
 * capital.
 */
#include "core/Style.h"

#include "core/Chars.h"
#include "core/Tokens.h"

#include <unicode/utf16.h>

namespace sorvane::core {

std::optional<StyleLanguage> Style::language(const icu::UnicodeString& text, const NaturalLanguage& nl) {
    int words = 0;
    bool inWord = false;
    // The scan stops at the third word, since fewer than three words give no language and more
    // make no difference.
    for (std::int32_t i = 0, n = text.length(); i < n && words < 3;) {
        const UChar32 c = text.char32At(i);
        const bool space = Chars::isWhitespace(c);
        if (!space && !inWord) ++words;
        inWord = !space;
        // A surrogate pair advances by two units, so char32At reads each character once.
        i += U16_LENGTH(c);
    }
    if (words < 3) return std::nullopt;
    const std::optional<LanguageHypothesis> best = nl.bestLanguage(text);
    if (!best || best->probability < languageThreshold) return std::nullopt;
    return StyleLanguages::from(best->code);
}

bool Style::keepsCapital(const icu::UnicodeString& word, const KeepCasing& keepCasing) {
    // The 2 is the prefix length in UTF-16 units.
    if (word == u"I" || word.startsWith(u"I'", 2) || word.startsWith(u"I\u2019", 2)) return true;
    if (keepCasing.contains(word)) return true;
    const std::int32_t capitals = Chars::uppercaseCount(word);
    if (capitals >= 2) return true;
    return capitals == 1 && Chars::containsNumber(word);
}

} // namespace sorvane::core
