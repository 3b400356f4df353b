#include "core/rules/Vocabulary.h"

#include "core/rules/Words.h"
#include "text/Chars.h"

#include <unordered_map>

namespace sorvane::core::Vocabulary {

namespace {

// One key list as a single map key; words never contain a blank.
icu::UnicodeString joined(const std::vector<icu::UnicodeString>& keys) {
    icu::UnicodeString out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i) out.append(u' ');
        out.append(keys[i]);
    }
    return out;
}

// Whether the whole text is words with nothing but whitespace before the first and after the last.
bool isOwnVariant(const icu::UnicodeString& word, const std::vector<Words::Token>& tokens) {
    if (tokens.empty()) return false;
    return Words::whitespaceGap(icu::UnicodeString(word, 0, tokens.front().start)) &&
           Words::whitespaceGap(icu::UnicodeString(word, tokens.back().end));
}

bool isBlank(const icu::UnicodeString& text) {
    return Words::whitespaceGap(text);
}

} // namespace

icu::UnicodeString apply(const icu::UnicodeString& text, const std::vector<DictionaryEntry>& entries) {
    return Compiled(entries).apply(text);
}

icu::UnicodeString Compiled::apply(const icu::UnicodeString& text) const {
    return Words::replace(text, phrases_, Words::whitespaceGap);
}

Compiled::Compiled(const std::vector<DictionaryEntry>& entries) {
    // Each entry's word is tokenised once; rules refer to it by index.
    struct Word {
        icu::UnicodeString text;
        icu::UnicodeString keyName; // its keys joined, to look its own key list up in the map
    };
    struct Rule {
        std::vector<icu::UnicodeString> keys;
        std::size_t word;
    };
    std::vector<Word> words;
    words.reserve(entries.size());
    std::vector<Rule> rules; // first-seen order
    std::unordered_map<icu::UnicodeString, std::size_t, text::Chars::StringHash> index;

    auto add = [&](std::vector<icu::UnicodeString> keys, std::size_t word) {
        if (keys.empty()) return; // a variant without words can never match
        const icu::UnicodeString name = joined(keys);
        if (const auto found = index.find(name); found != index.end()) {
            rules[found->second].word = word;
        } else {
            index.emplace(name, rules.size());
            rules.push_back({std::move(keys), word});
        }
    };

    for (const auto& entry : entries) {
        icu::UnicodeString word = icu::UnicodeString::fromUTF8(entry.word);
        if (isBlank(word)) continue;
        const std::vector<Words::Token> tokens = Words::tokens(word);
        std::vector<icu::UnicodeString> keys;
        keys.reserve(tokens.size());
        for (const auto& token : tokens)
            keys.push_back(token.key);
        const std::size_t w = words.size();
        words.push_back({word, joined(keys)});
        // A variant that holds an atom matches it whole ("node.js") and, as before, its words as the
        // recogniser may write them apart ("node js").
        auto addVariant = [&](const icu::UnicodeString& variant, std::vector<icu::UnicodeString> whole) {
            std::vector<icu::UnicodeString> split = Words::keys(variant, Words::Split::insideAtoms);
            const bool same = split == whole;
            add(std::move(whole), w);
            if (!same) add(std::move(split), w);
        };
        if (isOwnVariant(word, tokens)) addVariant(word, std::move(keys));
        for (const auto& variant : entry.soundsLike) {
            const icu::UnicodeString v = icu::UnicodeString::fromUTF8(variant);
            addVariant(v, Words::keys(v));
        }
    }

    std::vector<Phrase>& phrases = phrases_;
    phrases.reserve(rules.size());
    for (auto& rule : rules) {
        std::size_t w = rule.word;
        for (int step = 0; step < 4; ++step) {
            const auto found = index.find(words[w].keyName);
            if (found == index.end()) break;
            const std::size_t next = rules[found->second].word;
            if (words[next].text == words[w].text) break;
            w = next;
        }
        phrases.push_back({std::move(rule.keys), words[w].text});
    }
}

} // namespace sorvane::core::Vocabulary
