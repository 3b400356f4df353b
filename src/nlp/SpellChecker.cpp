#include "nlp/SpellChecker.h"

#include "nlp/Text.h"
#include "text/Utf8.h"

#include <filesystem>
#include <hunspell/hunspell.hxx>
#include <thread>

namespace sorvane::nlp {

namespace {
const char* const names[] = {"en_US", "de_DE", "fr_FR"};
}

SpellChecker::SpellChecker(const std::string& directory) {
    // The three dictionaries load side by side: each takes a good part of a second alone.
    std::vector<std::thread> loaders;
    for (int i = 0; i < 3; ++i) {
        const std::string base = directory + "/" + names[i];
        std::error_code ec;
        if (!std::filesystem::exists(base + ".aff", ec) || !std::filesystem::exists(base + ".dic", ec))
            continue;
        loaders.emplace_back([this, i, base] {
            entries_[i].hunspell =
                std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str());
        });
    }
    for (auto& t : loaders)
        t.join();
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::isOpen(Dictionary dictionary) const {
    return entries_[int(dictionary)].hunspell != nullptr;
}

bool SpellChecker::accepts(Dictionary dictionary, const std::string& word) const {
    const Entry& e = entries_[int(dictionary)];
    if (!e.hunspell || word.empty()) return false;
    std::lock_guard guard(e.lock);
    return e.hunspell->spell(word);
}

std::vector<std::string> SpellChecker::analyze(Dictionary dictionary, const std::string& word) const {
    const Entry& e = entries_[int(dictionary)];
    if (!e.hunspell || word.empty()) return {};
    std::lock_guard guard(e.lock);
    return e.hunspell->analyze(word);
}

bool SpellChecker::isKnown(const icu::UnicodeString& text) const {
    // Known when no word of the text is misspelled: each is accepted by one of the dictionaries.
    const std::vector<WordSpan> words = splitWords(text);
    if (words.empty()) return false;
    for (const WordSpan& w : words) {
        icu::UnicodeString word(w.text);
        // Hunspell reads the typographic apostrophe as a word break in some dictionaries.
        word.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x2019)), icu::UnicodeString(u"'"));
        const std::string utf8 = text::Utf8::encode(word);
        bool known = false;
        for (Dictionary d : {Dictionary::en, Dictionary::de, Dictionary::fr}) {
            if (accepts(d, utf8)) {
                known = true;
                break;
            }
        }
        if (!known) return false;
    }
    return true;
}

} // namespace sorvane::nlp
