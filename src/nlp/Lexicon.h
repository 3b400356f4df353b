#pragma once
// The word knowledge of the tagger: closed-class tables for English, German and French, WordNet's
// parts of speech for English, and a gazetteer of personal names, places and organisations.

#include "text/NaturalLanguage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvane::nlp {

enum class TagLanguage { en, de, fr };

// WordNet's parts of speech, in this order in WordNetEntry.
enum class WordNetPos { noun, verb, adjective, adverb };

struct WordNetEntry {
    // How often each part of speech of the lemma was seen in WordNet's tagged corpus (plus one per
    // sense, so that untagged senses still count a little); 0 when the lemma lacks that part.
    std::array<float, 4> weight{};
};

struct GazetteerEntry {
    text::NameType type;
    bool ambiguous = false; // also an ordinary word: a name only when capitalised in mid-sentence
};

class Lexicon {
public:
    // Reads closed/<lang>.txt and names.txt from dataDir and WordNet's index and exception files
    // from wordNetDir (missing WordNet leaves English open classes untagged).
    Lexicon(const std::string& dataDir, const std::string& wordNetDir = "/usr/share/wordnet");

    std::optional<text::LexicalClass> closedClass(TagLanguage language, const std::string& folded) const;
    // The parts of speech of an English word form, after WordNet's morphology (exceptions and
    // detachment rules); none when WordNet does not know the word.
    std::optional<WordNetEntry> wordNet(const std::string& folded) const;
    // Gazetteer entries starting with this folded word: each with its words (folded).
    struct Name {
        std::vector<std::string> words;
        GazetteerEntry entry;
    };
    const std::vector<Name>* namesStartingWith(const std::string& folded) const;

    static bool isWeekdayOrMonth(const std::string& folded);

private:
    void readClosed(TagLanguage language, const std::string& path);
    void readNames(const std::string& path);
    void readWordNet(const std::string& dir);
    std::optional<WordNetEntry> lemma(const std::string& word) const;

    std::array<std::unordered_map<std::string, text::LexicalClass>, 3> closed_;
    std::unordered_map<std::string, std::vector<Name>> names_;
    std::unordered_map<std::string, WordNetEntry> wordNet_;
    std::array<std::unordered_map<std::string, std::vector<std::string>>, 4> exceptions_;
};

} // namespace sorvane::nlp
