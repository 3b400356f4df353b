/*
 * Rewrites a text by the user's dictionary in two stages. The entries are first folded into rules,
 * one for each distinct key list; then each rule's word is followed through the other rules, and
 * the finished phrases go to Words::replace in one call. Chains between entries are thus settled
 * on the rules, before the text is touched.
 */
#include "core/Vocabulary.h"

#include "core/Chars.h"
#include "core/Words.h"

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
    // front() and back() below need at least one token.
    if (tokens.empty()) return false;
    return Words::whitespaceGap(icu::UnicodeString(word, 0, tokens.front().start)) &&
           Words::whitespaceGap(icu::UnicodeString(word, tokens.back().end));
}

bool isBlank(const icu::UnicodeString& text) {
    return Words::whitespaceGap(text);
}

} // namespace

icu::UnicodeString apply(const icu::UnicodeString& text, const std::vector<DictionaryEntry>& entries) {
    struct Rule {
        std::vector<icu::UnicodeString> keys;
        icu::UnicodeString word;
    };
    std::vector<Rule> rules; // first-seen order
    // Maps joined keys to a position in rules; a pointer could dangle when the vector grows.
    std::unordered_map<icu::UnicodeString, std::size_t, Chars::StringHash> index;

    auto add = [&](const icu::UnicodeString& variant, const icu::UnicodeString& word) {
        std::vector<icu::UnicodeString> keys = Words::keys(variant);
        const icu::UnicodeString name = joined(keys);
        // A repeated key list takes the newer word but keeps its first position.
        if (const auto found = index.find(name); found != index.end()) {
            rules[found->second].word = word;
        } else {
            index.emplace(name, rules.size());
            rules.push_back({std::move(keys), word});
        }
    };

    for (const auto& entry : entries) {
        const icu::UnicodeString word = icu::UnicodeString::fromUTF8(entry.word);
        // Skips the variants too, so none is replaced by a blank.
        if (isBlank(word)) continue;
        // If "C++" had just the token "C", a rule for it would put the whole word in place of that
        // token and double the signs.
        if (isOwnVariant(word, Words::tokens(word))) add(word, word);
        for (const auto& variant : entry.soundsLike)
            add(icu::UnicodeString::fromUTF8(variant), word);
    }

    std::vector<Phrase> phrases;
    phrases.reserve(rules.size());
    for (const auto& rule : rules) {
        icu::UnicodeString word = rule.word;
        // With "Ay" for Bee and "Bee" for Sea, the rule for "Ay" goes from Bee to Sea and stops
        // there, as Sea maps to itself. The limit of four steps ends entries that point at each
        // other in a circle.
        for (int step = 0; step < 4; ++step) {
            const auto found = index.find(joined(Words::keys(word)));
            if (found == index.end() || rules[found->second].word == word) break;
            word = rules[found->second].word;
        }
        phrases.push_back({rule.keys, word});
    }
    return Words::replace(text, phrases, Words::whitespaceGap);
}

} // namespace sorvane::core::Vocabulary
