/*
 * Takes a transcript through the finishing steps, each working on the output of the one before.
 * prepare holds the steps up to the language, so that detect and run reach the same answer for the
 * same text. The compiled rules are only read, and all results travel in the returned values.
 */
#include "core/rules/Finishing.h"

#include "core/settings/StyleSettings.h"
#include "text/Casing.h"
#include "text/Style.h"

namespace sorvane::core::Finishing {

namespace {

struct Prepared {
    icu::UnicodeString rejoined;
    icu::UnicodeString normalized;
    std::optional<text::StyleLanguage> language;
};

Prepared prepare(const icu::UnicodeString& text, const Settings& settings, const CompiledRules& rules,
                 const text::NaturalLanguage& nl) {
    Prepared p;
    p.rejoined = text::Casing::rejoin(text, settings.softBreaks, rules.keepCasing(), nl);
    p.normalized = text::Casing::normalize(p.rejoined, rules.keepCasing(), nl);
    // Detection reads the normalized text, before any dictionary replacement. A forced language
    // may itself be empty, which run records as "none".
    p.language = settings.detectLanguage ? text::Style::language(p.normalized, nl) : settings.forcedLanguage;
    return p;
}

} // namespace

text::StyleOptions defaultOptions() {
    return StyleSettings().options(std::nullopt);
}

std::optional<text::StyleLanguage> detect(const icu::UnicodeString& text, const Settings& settings,
                                          const CompiledRules& rules, const text::NaturalLanguage& nl) {
    if (!settings.detectLanguage) return settings.forcedLanguage;
    return prepare(text, settings, rules, nl).language;
}

Result run(const icu::UnicodeString& text, const Settings& settings, const CompiledRules& rules,
           const text::NaturalLanguage& nl, bool recordSteps) {
    Result result;
    // Returning here leaves the language unset, even when one is forced.
    if (text::Style::saysNothing(text)) {
        result.saysNothing = true;
        if (recordSteps) result.steps = {{"input", text}};
        return result;
    }
    Prepared p = prepare(text, settings, rules, nl);
    result.language = p.language;
    const icu::UnicodeString dictionary = rules.applyDictionary(p.normalized);
    const icu::UnicodeString cleaned = text::Style::clean(dictionary, settings.options, p.language);
    // Words written by the first dictionary pass go through the same phrases again here. Snippets
    // expand only now, so cleaning does not touch their text, though formatting still does.
    const icu::UnicodeString ruled = rules.apply(cleaned);
    result.text = text::Style::format(ruled, settings.options, p.language, rules.keepCasing(), nl);
    if (recordSteps) {
        icu::UnicodeString languageName(u"none");
        if (p.language)
            languageName = icu::UnicodeString::fromUTF8(text::StyleLanguages::rawValue(*p.language));
        result.steps = {{"input", text},
                        {"rejoin", p.rejoined},
                        {"normalize", p.normalized},
                        {"language", languageName},
                        {"dictionary", dictionary},
                        {"clean", cleaned},
                        {"rules", ruled},
                        {"format", result.text}};
    }
    // The steps can leave nothing worth inserting even when the input had something. The "format"
    // step was copied earlier and still shows the text removed here.
    if (text::Style::saysNothing(result.text)) {
        result.saysNothing = true;
        result.text.remove();
    }
    return result;
}

} // namespace sorvane::core::Finishing
