#pragma once
// The finishing pipeline of a transcript, as the dictation controller runs it between recognition and
// insertion: soft breaks rejoined, capitals normalised, the language detected once, the dictionary
// with the learned corrections, cleaning, the dictionary again with the snippets, then formatting. The
// user's rules come compiled (CompiledRules), built once per change of the rules.

#include "core/rules/CompiledRules.h"
#include "text/Casing.h"
#include "text/NaturalLanguage.h"
#include "text/StyleOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::core::Finishing {

struct Settings {
    text::StyleOptions options; // the switches and tone
    bool detectLanguage = true; // false: use forcedLanguage instead of detecting
    std::optional<text::StyleLanguage> forcedLanguage;
    text::SoftBreaks softBreaks;
};

// The text after one step, for explaining what each step did.
struct Step {
    std::string label;
    icu::UnicodeString text;
};

struct Result {
    // True when the transcript holds nothing worth inserting, before or after the pipeline (only
    // punctuation, hesitations or "scratch that"): the text is then empty and nothing is delivered.
    bool saysNothing = false;
    icu::UnicodeString text;
    std::optional<text::StyleLanguage> language;
    std::vector<Step> steps; // filled when asked for
};

// The style options of a program of category other under the default style settings.
text::StyleOptions defaultOptions();

// Runs the pipeline on text with the user's compiled rules; every step that takes protected words gets
// the rules' keepCasing.
Result run(const icu::UnicodeString& text, const Settings& settings, const CompiledRules& rules,
           const text::NaturalLanguage& nl, bool recordSteps = false);

// Only the steps up to the language: the language the pipeline would use for text.
std::optional<text::StyleLanguage> detect(const icu::UnicodeString& text, const Settings& settings,
                                          const CompiledRules& rules, const text::NaturalLanguage& nl);

} // namespace sorvane::core::Finishing
