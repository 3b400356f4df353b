#pragma once
// The finishing pipeline of a transcript, as the dictation controller runs it between recognition and
// insertion: soft breaks rejoined, capitals normalised, the language detected once, the dictionary
// with the learned corrections, cleaning, the dictionary again with the snippets, then formatting.

#include "core/LearnedCorrections.h"
#include "core/NaturalLanguage.h"
#include "core/StyleOptions.h"
#include "core/TextRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::tools {

struct FormatSettings {
    core::StyleOptions options;             // the switches and tone
    bool detectLanguage = true;             // false: use forcedLanguage instead of detecting
    std::optional<core::StyleLanguage> forcedLanguage;
    std::vector<std::int32_t> softBreaks;   // UTF-16 offsets into the text
    core::TextRules rules;
    core::LearnedCorrections learned;
};

// The text after one step, for --explain.
struct Step {
    std::string label;
    icu::UnicodeString text;
};

struct FormatResult {
    icu::UnicodeString text;
    std::optional<core::StyleLanguage> language;
    std::vector<Step> steps; // filled when asked for
};

// The style options of a program of category other under the default style settings.
core::StyleOptions defaultOptions();

// Runs the pipeline on text. The protected words are computed once from the rules and the learned
// corrections and passed to every step that takes them.
FormatResult finish(const icu::UnicodeString& text, const FormatSettings& settings, const core::NaturalLanguage& nl,
                    bool recordSteps = false);

// Only the steps up to the language: the language the pipeline would use for text.
std::optional<core::StyleLanguage> detect(const icu::UnicodeString& text, const FormatSettings& settings,
                                          const core::NaturalLanguage& nl);

} // namespace sorvane::tools
