#pragma once
// Snippets applied to a text: a spoken cue is replaced by its expansion anywhere in a sentence, or
// the whole utterance becomes the expansion when it is nothing but the cue. Also the checks the
// snippet editor makes on a cue.

#include "core/rules/Phrase.h"
#include "core/rules/Snippet.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::core::SnippetExpander {

enum class CueProblem { tooShort, commonPhrase };

// Phrases everyday speech contains too often to be good cues.
extern const std::array<const char*, 28> commonPhrases;

// The editor's texts for a cue that another snippet has, a common phrase, and a too-short cue.
inline constexpr std::string_view cueTakenMessage = "You already have a snippet for this cue.";
inline constexpr std::string_view commonPhraseMessage =
    "People say this a lot \xE2\x80\x94 it may expand when you don't mean it.";
inline constexpr std::string_view tooShortMessage =
    "Use two or more words, so everyday speech doesn't trigger it.";
// The user-facing description of a problem.
std::string_view description(CueProblem problem);

// Whether a gap between two cue words may stand between spoken words: empty, or only whitespace and
// ",;:-–—".
bool cueGap(const icu::UnicodeString& gap);

icu::UnicodeString apply(const icu::UnicodeString& text, const std::vector<Snippet>& snippets);

// The snippets' phrases built once, to apply them to many texts.
class Compiled {
public:
    Compiled() = default;
    explicit Compiled(const std::vector<Snippet>& snippets);
    // Gives the same text as SnippetExpander::apply with the snippets.
    icu::UnicodeString apply(const icu::UnicodeString& text) const;

private:
    std::vector<Phrase> phrases_;
};

// tooShort for fewer than two words, commonPhrase for one of commonPhrases, else none.
std::optional<CueProblem> problem(std::string_view cue);

// What the snippet editor shows for a non-blank cue, and whether it may be saved.
struct CueCheck {
    std::string_view message; // empty when there is nothing to say
    bool canSave = true;
};

} // namespace sorvane::core::SnippetExpander
