#include "core/rules/Finishing.h"

#include "core/settings/StyleSettings.h"
#include "text/Casing.h"
#include "text/Style.h"

namespace sorvane::core::Finishing {

namespace {

struct Prepared {
    text::KeepCasing keep;
    icu::UnicodeString rejoined;
    icu::UnicodeString normalized;
    std::optional<text::StyleLanguage> language;
};

Prepared prepare(const icu::UnicodeString& text, const Settings& settings, const text::NaturalLanguage& nl) {
    Prepared p;
    p.keep = settings.rules.keepCasing(settings.learned);
    p.rejoined = text::Casing::rejoin(text, settings.softBreaks, p.keep, nl);
    p.normalized = text::Casing::normalize(p.rejoined, p.keep, nl);
    p.language = settings.detectLanguage ? text::Style::language(p.normalized, nl) : settings.forcedLanguage;
    return p;
}

} // namespace

text::StyleOptions defaultOptions() {
    return StyleSettings().options(std::nullopt);
}

std::optional<text::StyleLanguage> detect(const icu::UnicodeString& text, const Settings& settings,
                                          const text::NaturalLanguage& nl) {
    if (!settings.detectLanguage) return settings.forcedLanguage;
    return prepare(text, settings, nl).language;
}

Result run(const icu::UnicodeString& text, const Settings& settings, const text::NaturalLanguage& nl,
           bool recordSteps) {
    Result result;
    Prepared p = prepare(text, settings, nl);
    result.language = p.language;
    // The same dictionary runs before and after cleaning; its phrases are built once.
    const Vocabulary::Compiled compiled = settings.rules.compiledDictionary(settings.learned);
    const icu::UnicodeString dictionary = compiled.apply(p.normalized);
    const icu::UnicodeString cleaned = text::Style::clean(dictionary, settings.options, p.language);
    const icu::UnicodeString ruled = settings.rules.apply(cleaned, compiled);
    result.text = text::Style::format(ruled, settings.options, p.language, p.keep, nl);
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
    return result;
}

} // namespace sorvane::core::Finishing
