#pragma once
// The user's personal rules — dictionary and snippets — with how they apply to a transcript, which
// words they protect from re-casing, how entries are saved and imported, and their file form.

#include "core/base/JsonFiles.h"
#include "core/rules/DictionaryEntry.h"
#include "core/rules/LearnedCorrections.h"
#include "core/rules/Snippet.h"
#include "core/rules/SnippetExpander.h"
#include "core/rules/Vocabulary.h"
#include "text/KeepCasing.h"

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unicode/unistr.h>
#include <vector>

namespace sorvane::core {

struct TextRules {
    std::vector<DictionaryEntry> dictionary;
    std::vector<Snippet> snippets;

    bool operator==(const TextRules&) const = default;

    // The export file's suggested name.
    static constexpr std::string_view exportFileName = "Sorvane words and snippets.json";
    // The alert of an import that skipped entries.
    static std::string skippedMessage(int skipped);
    static constexpr std::string_view skippedInformativeText =
        "A word needs a spelling, and a snippet needs a cue of two or more words and something to expand to.";

    // The dictionary followed by the learned corrections.
    icu::UnicodeString applyDictionary(const icu::UnicodeString& text,
                                       const LearnedCorrections& learned) const;
    // The dictionary followed by the learned corrections, built once to apply to several texts.
    Vocabulary::Compiled compiledDictionary(const LearnedCorrections& learned) const;
    // A compiled dictionary, then the snippets: apply(text, learned) with the dictionary built once.
    icu::UnicodeString apply(const icu::UnicodeString& text, const Vocabulary::Compiled& dictionary) const;
    // applyDictionary, then the snippets.
    icu::UnicodeString apply(const icu::UnicodeString& text, const LearnedCorrections& learned) const;
    // The dictionary alone, then the snippets.
    icu::UnicodeString apply(const icu::UnicodeString& text) const;

    // Every dictionary word as stored, and every word token with a capital of a snippet expansion.
    text::KeepCasing keepCasing() const;
    // keepCasing() plus every word token with a capital of a learned correction's written text.
    text::KeepCasing keepCasing(const LearnedCorrections& learned) const;

    // Adds or updates a dictionary entry: same id replaces; the same word ignoring case merges (the
    // new casing and the new variants); otherwise appends.
    void save(const DictionaryEntry& entry);

    // The cue lower-cased, split at whitespace and joined with single blanks.
    static std::string cueKey(std::string_view cue);
    // Whether a snippet other than the one with the given id has the cue.
    bool cueTaken(std::string_view cue, std::optional<Uuid> except = std::nullopt) const;
    // What the snippet editor shows for a cue (nothing for a blank cue, which cannot be saved).
    SnippetExpander::CueCheck checkCue(std::string_view cue, std::optional<Uuid> except = std::nullopt) const;

    // Merges other in; gives the number of entries skipped (blank words, short cues, empty expansions).
    int importing(const TextRules& other);

    // {"dictionary", "snippets"}; every key required with its type, else RulesDecodingError.
    nlohmann::json toJson() const;
    static TextRules fromJson(const nlohmann::json& json);
    // The file's text, pretty-printed with sorted keys.
    std::string encoded() const;
    // Decodes a file's text; throws RulesDecodingError when it is not the JSON form.
    static TextRules decode(std::string_view text);

    // The largest rules file read (far above any dictionary a person keeps): a larger one is refused as
    // unreadable, and left as it is, instead of taking the memory and seconds it would to decode.
    static constexpr std::uintmax_t maxFileBytes = std::uintmax_t(32) << 20;

    // The rules in file, or empty ones: a missing or unreadable (or too large) file gives empty rules; an
    // undecodable one is moved aside under its name + ".corrupt-" + Unix seconds.
    static TextRules load(const std::filesystem::path& file);
    // The same, saying what it found (a store must not replace a file it could not read).
    static TextRules load(const std::filesystem::path& file, JsonFiles::LoadReport& report);
    // The rules in file (import); throws std::filesystem::filesystem_error when it cannot be read (or
    // is larger than maxFileBytes) and
    // RulesDecodingError when it does not decode. Nothing is moved.
    static TextRules read(const std::filesystem::path& file);
    // Writes atomically (DataFiles::writeAtomically: 0600, through a symbolic link, missing folders
    // created 0700); throws std::filesystem::filesystem_error.
    void save(const std::filesystem::path& file) const;
};

} // namespace sorvane::core
