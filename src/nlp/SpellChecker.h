#pragma once
// The spell checker: hunspell with the en_US, de_DE and fr_FR dictionaries. Hunspell objects are not
// thread-safe, so each dictionary has its own lock; every call is safe from any thread.

#include <memory>
#include <mutex>
#include <string>
#include <unicode/unistr.h>
#include <vector>

class Hunspell;

namespace sorvane::nlp {

enum class Dictionary { en, de, fr };

class SpellChecker {
public:
    // Opens <directory>/en_US, de_DE and fr_FR (.aff and .dic); a dictionary that is missing stays
    // closed and accepts nothing.
    explicit SpellChecker(const std::string& directory = "/usr/share/hunspell");
    ~SpellChecker();

    // Whether the text has no misspelled word: it has at least one word, and one of the three
    // dictionaries accepts each of its words (punctuation and blanks around them are ignored).
    bool isKnown(const icu::UnicodeString& text) const;
    // Whether one dictionary accepts the word exactly as given (UTF-8).
    bool accepts(Dictionary dictionary, const std::string& word) const;
    // Hunspell's morphological analyses of the word (the French dictionary gives "po:" fields).
    std::vector<std::string> analyze(Dictionary dictionary, const std::string& word) const;
    bool isOpen(Dictionary dictionary) const;

private:
    struct Entry {
        std::unique_ptr<Hunspell> hunspell;
        mutable std::mutex lock;
    };
    Entry entries_[3];
};

} // namespace sorvane::nlp
