/*
 * Corrects a transcript with the dictionary first and expands snippets second, so cues are looked
 * for in the corrected text and expansions are not run through the dictionary. Both lists are
 * vectors whose order carries meaning: when two dictionary entries share the same words, the later
 * one supplies the spelling. Edits and imports compare words and cues without regard to case, so a
 * different casing updates an existing entry instead of adding one. The JSON functions build a
 * fresh set of rules from a file, while importing merges another set into the present one.
 */
#include "core/rules/TextRules.h"

#include "core/base/JsonFiles.h"
#include "core/rules/Vocabulary.h"
#include "core/rules/Words.h"
#include "text/Chars.h"
#include "text/Tokens.h"
#include "text/Utf8.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace sorvane::core {

namespace {

// Compares by the key that Words::tokens gives its words, so spellings counted as equal here also
// match alike in a transcript.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return text::Chars::key(text::Utf8::decode(a)) == text::Chars::key(text::Utf8::decode(b));
}

// Empty text counts as blank too, because whitespaceGap finds nothing to reject in it.
bool isBlank(std::string_view text) {
    return Words::whitespaceGap(text::Utf8::decode(text));
}

// Every word token with an uppercase character.
void insertCapitalisedWords(text::KeepCasing& keep, std::string_view text) {
    for (const auto& token : text::Tokens::split(text::Utf8::decode(text)))
        if (token.isWord && text::Chars::uppercaseCount(token.text) > 0) keep.insert(token.text);
}

} // namespace

std::string TextRules::skippedMessage(int skipped) {
    if (skipped == 1) return "1 entry wasn't imported";
    return std::to_string(skipped) + " entries weren't imported";
}

// Learned corrections go after the user's entries, and Vocabulary::Compiled lets a later entry
// take over words already listed. A learned spelling therefore wins over a dictionary spelling for
// the same spoken words; reversing the order would reverse that.
Vocabulary::Compiled TextRules::compiledDictionary(const LearnedCorrections& learned) const {
    if (learned.entries.empty()) return Vocabulary::Compiled(dictionary);
    std::vector<DictionaryEntry> entries = dictionary;
    for (auto& entry : learned.asDictionary())
        entries.push_back(std::move(entry));
    return Vocabulary::Compiled(entries);
}

icu::UnicodeString TextRules::applyDictionary(const icu::UnicodeString& text,
                                              const LearnedCorrections& learned) const {
    return compiledDictionary(learned).apply(text);
}

icu::UnicodeString TextRules::apply(const icu::UnicodeString& text,
                                    const Vocabulary::Compiled& compiled) const {
    return SnippetExpander::apply(compiled.apply(text), snippets);
}

icu::UnicodeString TextRules::apply(const icu::UnicodeString& text, const LearnedCorrections& learned) const {
    return SnippetExpander::apply(applyDictionary(text, learned), snippets);
}

icu::UnicodeString TextRules::apply(const icu::UnicodeString& text) const {
    return SnippetExpander::apply(Vocabulary::apply(text, dictionary), snippets);
}

// Dictionary words go in whole, even when lower-case or made of several words, while expansions
// give only their capitalised words, since the rest of an expansion is ordinary prose.
text::KeepCasing TextRules::keepCasing() const {
    text::KeepCasing keep;
    for (const auto& entry : dictionary)
        keep.insert(text::Utf8::decode(entry.word));
    for (const auto& snippet : snippets)
        insertCapitalisedWords(keep, snippet.expansion);
    return keep;
}

text::KeepCasing TextRules::keepCasing(const LearnedCorrections& learned) const {
    text::KeepCasing keep = keepCasing();
    for (const auto& entry : learned.entries)
        insertCapitalisedWords(keep, entry.written);
    return keep;
}

void TextRules::save(const DictionaryEntry& entry) {
    // The id is tried before the word so that renaming an entry changes it in place. With the word
    // alone, a renamed entry would find no match and be appended as a second one.
    if (auto same = std::find_if(dictionary.begin(), dictionary.end(),
                                 [&](const auto& e) { return e.id == entry.id; });
        same != dictionary.end()) {
        *same = entry;
        return;
    }
    if (auto same = std::find_if(dictionary.begin(), dictionary.end(),
                                 [&](const auto& e) { return equalIgnoringCase(e.word, entry.word); });
        same != dictionary.end()) {
        // The stored entry keeps its id and its variants. Saving "GitHub" with "Git Hub" and "get
        // hub" over "github" with "git hub" leaves "GitHub" with "git hub" and "get hub".
        same->word = entry.word;
        for (const auto& variant : entry.soundsLike) {
            // The search covers variants added earlier in this loop, so one repeated within the
            // incoming entry is added once.
            const bool known =
                std::any_of(same->soundsLike.begin(), same->soundsLike.end(),
                            [&](const std::string& v) { return equalIgnoringCase(v, variant); });
            if (!known) same->soundsLike.push_back(variant);
        }
        return;
    }
    dictionary.push_back(entry);
}

std::string TextRules::cueKey(std::string_view cue) {
    const icu::UnicodeString lowered = text::Chars::lower(text::Utf8::decode(cue));
    icu::UnicodeString out;
    // A blank is held back until another character follows it, and is not noted while the result
    // is empty. That drops blanks at both ends and shrinks inner runs to one: "  My   Email "
    // becomes "my email".
    bool pendingBlank = false;
    for (std::int32_t i = 0, n = lowered.length(); i < n;) {
        const UChar32 c = lowered.char32At(i);
        i += U16_LENGTH(c);
        if (text::Chars::isWhitespace(c)) {
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) out.append(u' ');
        pendingBlank = false;
        out.append(c);
    }
    return text::Utf8::encode(out);
}

// The editor passes the id of the snippet being edited as the exception; otherwise an unchanged
// cue would be reported as taken by itself.
bool TextRules::cueTaken(std::string_view cue, std::optional<Uuid> except) const {
    const std::string key = cueKey(cue);
    return std::any_of(snippets.begin(), snippets.end(), [&](const Snippet& s) {
        return (!except || s.id != *except) && cueKey(s.cue) == key;
    });
}

// The order of the tests decides which message is shown: a duplicate is reported before a common
// phrase or a short cue. A common phrase is only a warning and may still be saved.
SnippetExpander::CueCheck TextRules::checkCue(std::string_view cue, std::optional<Uuid> except) const {
    if (isBlank(cue)) return {{}, false};
    if (cueTaken(cue, except)) return {SnippetExpander::cueTakenMessage, false};
    const auto problem = SnippetExpander::problem(cue);
    if (problem == SnippetExpander::CueProblem::commonPhrase)
        return {SnippetExpander::commonPhraseMessage, true};
    if (problem == SnippetExpander::CueProblem::tooShort) return {SnippetExpander::tooShortMessage, false};
    return {};
}

// Imported data wins over what is stored. Words are merged through save, and a snippet with a
// known cue replaces the stored one entirely, id included. Common-phrase cues are accepted, as in
// the editor.
int TextRules::importing(const TextRules& other) {
    int skipped = 0;
    // Taken by value because the word is trimmed before saving, while other must stay unchanged.
    for (DictionaryEntry entry : other.dictionary) {
        entry.word = text::Utf8::trimmedWhitespace(entry.word);
        if (entry.word.empty()) {
            ++skipped;
            continue;
        }
        save(entry);
    }
    for (const auto& snippet : other.snippets) {
        if (SnippetExpander::problem(snippet.cue) == SnippetExpander::CueProblem::tooShort ||
            isBlank(snippet.expansion)) {
            ++skipped;
            continue;
        }
        const std::string key = cueKey(snippet.cue);
        if (auto same = std::find_if(snippets.begin(), snippets.end(),
                                     [&](const Snippet& s) { return cueKey(s.cue) == key; });
            same != snippets.end())
            *same = snippet;
        else
            snippets.push_back(snippet);
    }
    return skipped;
}

nlohmann::json TextRules::toJson() const {
    // Starting from an explicit array makes an empty list come out as [] and not null, which
    // fromJson would reject.
    nlohmann::json words = nlohmann::json::array();
    for (const auto& entry : dictionary)
        words.push_back(entry.toJson());
    nlohmann::json cues = nlohmann::json::array();
    for (const auto& snippet : snippets)
        cues.push_back(snippet.toJson());
    return {{"dictionary", std::move(words)}, {"snippets", std::move(cues)}};
}

TextRules TextRules::fromJson(const nlohmann::json& json) {
    // Filled locally, so a bad item throws before the caller receives a half-read set of rules.
    TextRules rules;
    for (const auto& item : JsonFields::array(json, "dictionary"))
        rules.dictionary.push_back(DictionaryEntry::fromJson(item));
    for (const auto& item : JsonFields::array(json, "snippets"))
        rules.snippets.push_back(Snippet::fromJson(item));
    return rules;
}

std::string TextRules::encoded() const {
    return JsonFiles::prettyPrinted(toJson());
}

TextRules TextRules::decode(std::string_view text) {
    return fromJson(JsonFields::parse(text));
}

// Drops the report, so a caller cannot tell a missing file from an unreadable one; code that will
// write the file back needs the other overload.
TextRules TextRules::load(const std::filesystem::path& file) {
    JsonFiles::LoadReport ignored;
    return load(file, ignored);
}

TextRules TextRules::load(const std::filesystem::path& file, JsonFiles::LoadReport& report) {
    return JsonFiles::loadOrSetAside<TextRules>(file, report, maxFileBytes);
}

TextRules TextRules::read(const std::filesystem::path& file) {
    return decode(DataFiles::read(file, maxFileBytes));
}

void TextRules::save(const std::filesystem::path& file) const {
    // The whole text is encoded before the write begins, so a failure while encoding leaves the
    // existing file as it was.
    DataFiles::writeAtomically(file, encoded());
}

} // namespace sorvane::core
