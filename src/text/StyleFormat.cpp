/*
 * Turns cleaned text into its final written form by passing one token list through emoji, lists
 * and tone rules, then joining it. The apply function puts detection and cleaning in front and
 * hands the same language to both passes.
 */
#include "text/Emoji.h"
#include "text/Lists.h"
#include "text/Style.h"
#include "text/Tokens.h"
#include "text/ToneRules.h"

namespace sorvane::text::Style {

icu::UnicodeString format(const icu::UnicodeString& text, const StyleOptions& options,
                          std::optional<StyleLanguage> language, const KeepCasing& keepCasing,
                          const NaturalLanguage& nl) {
    auto tokens = Tokens::split(text);
    if (language) {
        if (options.emoji) Emoji::apply(tokens, *language);
        if (options.formatLists) {
            // A list comes back as text, so it is split again for the tone rules; without one the
            // tokens stay as they are.
            if (auto list = Lists::format(tokens, *language)) tokens = Tokens::split(*list);
        }
    } else if (options.emoji) {
        // The tables run one after another on the same tokens, so a later one sees what the
        // earlier ones changed.
        for (StyleLanguage table : {StyleLanguage::en, StyleLanguage::de, StyleLanguage::fr})
            Emoji::apply(tokens, table);
    }
    ToneRules::apply(tokens, options.tone, language, keepCasing, nl);
    return Tokens::join(tokens);
}

icu::UnicodeString apply(const icu::UnicodeString& text, const StyleOptions& options,
                         const KeepCasing& keepCasing, const NaturalLanguage& nl) {
    // Detected before cleaning, which may leave fewer than the three words detection needs.
    const auto language = Style::language(text, nl);
    return format(clean(text, options, language), options, language, keepCasing, nl);
}

} // namespace sorvane::text::Style
