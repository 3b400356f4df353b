#include "tools/format/FormatPipeline.h"

#include "core/Casing.h"
#include "core/Style.h"
#include "core/StyleFormat.h"
#include "core/StyleSettings.h"

namespace sorvane::tools {

namespace {

struct Prepared {
    core::KeepCasing keep;
    icu::UnicodeString rejoined;
    icu::UnicodeString normalized;
    std::optional<core::StyleLanguage> language;
};

Prepared prepare(const icu::UnicodeString& text, const FormatSettings& settings, const core::NaturalLanguage& nl) {
    Prepared p;
    p.keep = settings.rules.keepCasing(settings.learned);
    p.rejoined = core::Casing::rejoin(text, settings.softBreaks, p.keep, nl);
    p.normalized = core::Casing::normalize(p.rejoined, p.keep, nl);
    p.language = settings.detectLanguage ? core::Style::language(p.normalized, nl) : settings.forcedLanguage;
    return p;
}

} // namespace

core::StyleOptions defaultOptions() {
    return core::StyleSettings().options(std::nullopt);
}

std::optional<core::StyleLanguage> detect(const icu::UnicodeString& text, const FormatSettings& settings,
                                          const core::NaturalLanguage& nl) {
    if (!settings.detectLanguage) return settings.forcedLanguage;
    return prepare(text, settings, nl).language;
}

FormatResult finish(const icu::UnicodeString& text, const FormatSettings& settings, const core::NaturalLanguage& nl,
                    bool recordSteps) {
    FormatResult result;
    Prepared p = prepare(text, settings, nl);
    result.language = p.language;
    // The same dictionary runs before and after cleaning; its phrases are built once.
    const core::Vocabulary::Compiled compiled = settings.rules.compiledDictionary(settings.learned);
    const icu::UnicodeString dictionary = compiled.apply(p.normalized);
    const icu::UnicodeString cleaned = core::Style::clean(dictionary, settings.options, p.language);
    const icu::UnicodeString ruled = settings.rules.apply(cleaned, compiled);
    result.text = core::Style::format(ruled, settings.options, p.language, p.keep, nl);
    if (recordSteps) {
        icu::UnicodeString languageName(u"none");
        if (p.language) languageName = icu::UnicodeString::fromUTF8(core::StyleLanguages::rawValue(*p.language));
        result.steps = {{"input", text},         {"rejoin", p.rejoined}, {"normalize", p.normalized},
                        {"language", languageName}, {"dictionary", dictionary}, {"clean", cleaned},
                        {"rules", ruled},        {"format", result.text}};
    }
    return result;
}

} // namespace sorvane::tools
