/*
 * Tags the words of one text, either with lexical classes or with name types, and answers look-ups
 * by character offset. The constructor splits the text and fills vectors that share one index per
 * word, then runs a single left-to-right pass for the chosen scheme. Class tagging asks the
 * closed-class table first, then WordNet or the spelling dictionary, and weighs the result by the
 * neighbours already tagged. Name tagging matches the gazetteer at once and leaves other
 * capitalised words to a dictionary check made on the first query. The lexicon and spell checker
 * must therefore outlive a tagger built for names.
 */
#include "nlp/LexiconTagger.h"

#include "nlp/SpellChecker.h"
#include "text/Utf8.h"

#include <algorithm>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unordered_set>

namespace sorvane::nlp {

using text::LexicalClass;

namespace {

// The size test comes first because the unsigned subtraction would wrap around for a word shorter
// than the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The folded word without a trailing possessive "'s".
std::string withoutPossessive(std::string folded) {
    // "anna's" becomes "anna"; a word that is nothing but "'s" becomes empty.
    if (endsWith(folded, "'s")) folded.resize(folded.size() - 2);
    return folded;
}

// Works on the first code point rather than the first code unit, so a surrogate pair is raised and
// skipped as a whole. The root locale keeps the result independent of the user's settings; under
// Turkish rules "i" would get a dotted capital. Empty input gives an empty string.
std::string capitalised(const icu::UnicodeString& folded) {
    if (folded.isEmpty()) return {};
    icu::UnicodeString first(folded.char32At(0));
    first.toUpper(icu::Locale::getRoot());
    return text::Utf8::encode(first + folded.tempSubString(U16_LENGTH(folded.char32At(0))));
}

// Sentence punctuation, line breaks, a colon, opening quotes and the Spanish inverted marks. The
// straight quote counts on either side of a quotation, since it looks the same opening and
// closing.
bool opensSentence(UChar32 c) {
    return c == '.' || c == '!' || c == '?' || c == 0x2026 || c == '\n' || c == '\r' || c == '"' ||
           c == 0x201C || c == 0xAB || c == 0xBF || c == 0xA1 || c == ':';
}

// Takes an int because callers pass -1 when the previous word is missing or has no class, which
// spares them a separate test.
bool isA(int c, LexicalClass k) {
    return c == int(k);
}

} // namespace

LexiconTagger::LexiconTagger(const icu::UnicodeString& text, text::TagScheme scheme, TagLanguage language,
                             const Lexicon& lexicon, const SpellChecker* spelling)
    : language_(language), words_(splitWords(text)) {
    folded_.reserve(words_.size());
    sentenceStart_.reserve(words_.size());
    std::int32_t previousEnd = 0;
    // folded_ and sentenceStart_ grow in step with words_, so one index serves all three. A word
    // opens a sentence when it is the first one or when the gap since the previous word holds at
    // least one opening character: in "Hi. Bob" the gap is ". ", so "Bob" counts as a start.
    // Reading single code units is enough, as none of the characters tested needs a surrogate
    // pair.
    for (std::size_t i = 0; i < words_.size(); ++i) {
        folded_.push_back(foldWordUtf8(words_[i].text));
        bool start = i == 0;
        for (std::int32_t k = previousEnd; !start && k < words_[i].start; ++k)
            start = opensSentence(text.charAt(k));
        sentenceStart_.push_back(start);
        previousEnd = words_[i].end;
    }
    // Only the vector of the chosen scheme is filled. The other stays empty, and its query method
    // takes that as "no answer".
    if (scheme == text::TagScheme::nameType)
        tagNames(lexicon, spelling);
    else if (spelling)
        tagClasses(lexicon, *spelling);
}

// Relies on words_ being in text order without overlaps. upper_bound finds the first word that
// starts after the offset, so only the word before it can contain the offset. With words at 0-3
// and 4-8, offset 5 gives word 1, while offset 3 steps back to word 0, fails 3 < 3 and gives -1,
// because ends are exclusive.
int LexiconTagger::wordAt(std::int32_t offset) const {
    auto it = std::upper_bound(words_.begin(), words_.end(), offset,
                               [](std::int32_t o, const WordSpan& w) { return o < w.start; });
    if (it == words_.begin()) return -1;
    --it;
    return offset < it->end ? int(it - words_.begin()) : -1;
}

std::optional<LexicalClass> LexiconTagger::lexicalClass(std::int32_t offset) const {
    const int i = wordAt(offset);
    // classes_ is empty when the tagger was built for names or without a spell checker; indexing
    // it then would read out of bounds.
    if (i < 0 || classes_.empty()) return std::nullopt;
    return classes_[i];
}

std::optional<text::NameType> LexiconTagger::nameType(std::int32_t offset) const {
    const int i = wordAt(offset);
    if (i < 0 || names_.empty()) return std::nullopt;
    // The flag is cleared along with the look-up, so a word the dictionary does not take for a
    // name is not looked up again either. Both pointers are set here, because tagNames raises the
    // flag only when it was given a spell checker.
    if (dictionaryPending_[i]) {
        dictionaryPending_[i] = false;
        names_[i] = dictionaryName(i, withoutPossessive(folded_[i]), *lexicon_, *spelling_);
    }
    return names_[i];
}

// Must run from left to right: the language rules read the classes of the one or two words before,
// and those have to be final by then.
void LexiconTagger::tagClasses(const Lexicon& lexicon, const SpellChecker& spelling) {
    classes_.assign(words_.size(), std::nullopt);
    for (int i = 0; i < int(words_.size()); ++i) {
        if (isAllDigits(words_[i].text)) {
            classes_[i] = LexicalClass::number;
            continue;
        }
        // In German and French any weekday or month becomes a noun here. In English "may" and
        // "march" are also verbs, so they need a capital in mid-sentence; otherwise they go on to
        // english() like other words.
        const std::string& f = folded_[i];
        // A capitalised month or weekday in mid-sentence is the name of the month ("in May").
        if (Lexicon::isWeekdayOrMonth(f) && (language_ != TagLanguage::en || (f != "may" && f != "march") ||
                                             (startsUpper(words_[i].text) && !sentenceStart_[i]))) {
            classes_[i] = LexicalClass::noun;
            continue;
        }
        switch (language_) {
        case TagLanguage::en:
            classes_[i] = english(i, lexicon);
            break;
        case TagLanguage::de:
            classes_[i] = german(i, lexicon, spelling);
            break;
        case TagLanguage::fr:
            classes_[i] = french(i, lexicon, spelling);
            break;
        }
    }
}

// Closed-class words are settled by the table and a few context exceptions. For the rest,
// WordNet's weights are multiplied by factors drawn from the neighbouring words, and the part of
// speech with the largest product wins.
std::optional<LexicalClass> LexiconTagger::english(int i, const Lexicon& lexicon) const {
    std::string f = folded_[i];
    const int previous = i > 0 && classes_[i - 1] ? int(*classes_[i - 1]) : -1;
    const std::string prev = i > 0 ? folded_[i - 1] : std::string();
    if (auto c = lexicon.closedClass(TagLanguage::en, f)) {
        // "to" before a verb is the infinitive particle.
        if (f == "to" && i + 1 < int(words_.size())) {
            // weight[1] is the verb weight. A next word found in the closed-class table leaves
            // "to" with its own table class, even when WordNet also lists that word as a verb.
            const auto next = lexicon.wordNet(folded_[i + 1]);
            if (next && next->weight[1] > 0 && !lexicon.closedClass(TagLanguage::en, folded_[i + 1]))
                return LexicalClass::particle;
        }
        // "that" after a verb introduces a clause.
        if (f == "that" && isA(previous, LexicalClass::verb)) return LexicalClass::conjunction;
        // "much better", "far more": a degree adverb before a comparative.
        if ((f == "much" || f == "far") && i + 1 < int(words_.size())) {
            // The comparative is recognised by spelling: "-er" for the regular ones, a short list
            // for the irregular ones, and "too" for "much too".
            const std::string& next = folded_[i + 1];
            if (endsWith(next, "er") || next == "better" || next == "worse" || next == "more" ||
                next == "less" || next == "too")
                return LexicalClass::adverb;
        }
        // "the old one", "a good one".
        if (f == "one" && (isA(previous, LexicalClass::adjective) || isA(previous, LexicalClass::determiner)))
            return LexicalClass::noun;
        return c;
    }
    // Stripped only after the closed-class look-up, so the table can hold contractions ending in
    // "'s" as entries of their own.
    if (endsWith(f, "'s")) f.resize(f.size() - 2);
    auto entry = lexicon.wordNet(f);
    // Without a WordNet entry only the ending is left to go by, and noun is the default. When
    // WordNet is not installed, every open-class word takes this path.
    if (!entry) {
        if (endsWith(f, "ly")) return LexicalClass::adverb;
        if (endsWith(f, "ing") || endsWith(f, "ed")) return LexicalClass::verb;
        return LexicalClass::noun;
    }
    // Indexed as in WordNetPos: 0 noun, 1 verb, 2 adjective, 3 adverb. The rules below only
    // multiply, so their effects add up on the same word, and a part of speech with weight 0 stays
    // at 0 whatever the context. With noun 10 and verb 3, a preceding "to" lifts the verb to 24
    // and it wins; a preceding "the" gives noun 80 against verb 0.3.
    auto w = entry->weight;
    static const std::unordered_set<std::string> verbBefore = {
        "to",      "let's",  "lets",  "let",      "please",   "will",      "would", "can",
        "could",   "should", "shall", "must",     "might",    "may",       "don't", "didn't",
        "doesn't", "won't",  "can't", "couldn't", "wouldn't", "shouldn't", "i",     "you",
        "we",      "they",   "i'll",  "we'll",    "you'll",   "they'll",   "i'd",   "we'd",
        "you'd",   "they'd", "do",    "did",      "not",      "never",     "just",  "also"};
    static const std::unordered_set<std::string> formsOfBe = {
        "am",      "is",   "are",  "was",   "were",   "be",    "been", "being", "i'm",  "you're", "we're",
        "they're", "it's", "he's", "she's", "that's", "seems", "seem", "looks", "feel", "feels"};
    static const std::unordered_set<std::string> possessive = {"my",  "your",  "his", "her",
                                                               "our", "their", "its"};
    // Adjectives and numbers count too, since the noun may still be to come: "the old walk", "two
    // walks".
    const bool afterDeterminer = isA(previous, LexicalClass::determiner) || possessive.contains(prev) ||
                                 isA(previous, LexicalClass::adjective) ||
                                 isA(previous, LexicalClass::number);
    if (verbBefore.contains(prev) && !afterDeterminer) w[1] *= 8;
    if (afterDeterminer) {
        w[0] *= 8;
        w[2] *= 3;
        w[1] *= 0.1f;
    }
    if (isA(previous, LexicalClass::preposition)) {
        w[0] *= 4;
        w[1] *= 0.25f;
    }
    // "are you free", "is late": after a form of "be" (and its subject) an adjective is likelier.
    const bool afterBe = formsOfBe.contains(prev) || (i > 1 && formsOfBe.contains(folded_[i - 2]) &&
                                                      isA(previous, LexicalClass::pronoun));
    // Forms in "-ing" and "-ed" are left out because after "be" they are often participles: "is
    // running", "was moved".
    if (afterBe && !endsWith(f, "ing") && !endsWith(f, "ed")) {
        w[2] *= 8;
        w[1] *= 0.2f;
    }
    // A word followed by an article or a possessive takes an object: "and move my appointment".
    static const std::unordered_set<std::string> objectStarts = {
        "the",   "a",    "an",    "my",    "your", "his", "her",  "our",
        "their", "this", "these", "those", "me",   "him", "them", "us"};
    const bool objectFollows = i + 1 < int(words_.size()) && objectStarts.contains(folded_[i + 1]);
    // Skipped after a determiner, where the noun reading has just been favoured and should not be
    // offset.
    if (objectFollows && !afterDeterminer) w[1] *= 8;
    // "milk and bread": a word after "and"/"or" tends to share the class of the word before it.
    if (i > 1 && (prev == "and" || prev == "or") && classes_[i - 2]) {
        // Same order as the indexes of w. If the word before "and" has some other class, such as
        // pronoun, nothing matches and the weights stay as they are.
        static const LexicalClass order[] = {LexicalClass::noun, LexicalClass::verb, LexicalClass::adjective,
                                             LexicalClass::adverb};
        for (int p = 0; p < 4; ++p)
            if (*classes_[i - 2] == order[p]) w[p] *= 6;
    }
    // The strict comparison settles ties for the lower index, so noun comes before verb, verb
    // before adjective and adjective before adverb.
    int best = 0;
    for (int p = 1; p < 4; ++p)
        if (w[p] > w[best]) best = p;
    static const LexicalClass map[] = {LexicalClass::noun, LexicalClass::verb, LexicalClass::adjective,
                                       LexicalClass::adverb};
    return map[best];
}

// A chain of rules in which the first match decides, so their order matters: table, dictionary
// casing, adjective endings, context, and verb endings last.
std::optional<LexicalClass> LexiconTagger::german(int i, const Lexicon& lexicon,
                                                  const SpellChecker& spelling) const {
    const std::string& f = folded_[i];
    // A capital at the start of a sentence says nothing about the word, so only one in
    // mid-sentence counts as evidence for a noun.
    const bool upperMid = startsUpper(words_[i].text) && !sentenceStart_[i];
    const int previous = i > 0 && classes_[i - 1] ? int(*classes_[i - 1]) : -1;
    if (auto c = lexicon.closedClass(TagLanguage::de, f)) {
        // "Morgen", "Essen": a capitalised adverb or adjective in mid-sentence that the dictionary
        // only knows capitalised is a noun.
        if (upperMid && (*c == LexicalClass::adverb || *c == LexicalClass::adjective) &&
            isA(previous, LexicalClass::determiner))
            return LexicalClass::noun;
        return c;
    }
    // Both spellings are built from the folded form, so the casing in the text does not influence
    // the answers. If only the capitalised spelling is accepted, as for "Haus", the word is a
    // noun.
    const bool lower = spelling.accepts(Dictionary::de, f);
    const bool upper = spelling.accepts(Dictionary::de, capitalised(text::Utf8::decode(f)));
    if (upper && !lower) return LexicalClass::noun;
    if (!lower) return LexicalClass::noun; // unknown: mostly compounds and names
    if (upperMid || isA(previous, LexicalClass::determiner)) {
        // Both spellings exist ("Essen" / "essen"): capitals in mid-sentence or an article mark the noun.
        if (upperMid) return LexicalClass::noun;
    }
    static const char* adjectiveEndings[] = {"ig",  "lich", "isch", "bar", "sam",
                                             "los", "haft", "voll", "ell", "iv"};
    for (const char* e : adjectiveEndings)
        if (endsWith(f, e)) return LexicalClass::adjective;
    // Nouns have been returned by now, so a known lower-case word after a determiner is read as an
    // adjective: "kleine" in "das kleine Haus".
    if (isA(previous, LexicalClass::determiner)) return LexicalClass::adjective;
    // "sei leise", "ist müde": after a form of "sein", "werden" or "bleiben" the word is predicative.
    static const std::unordered_set<std::string> copulas = {"ist",   "sind",   "bin",     "bist", "seid",
                                                            "sei",   "war",    "waren",   "wird", "werden",
                                                            "wurde", "bleibt", "bleiben", "wirkt"};
    // Has to come before the verb endings, or "müde" in "ist müde" would be taken for a verb
    // because of its "-e".
    if (i > 0 && copulas.contains(folded_[i - 1])) return LexicalClass::adjective;
    // An imperative opens the sentence or follows "bitte": "ruf mich an", "bitte schreib".
    if (sentenceStart_[i] || (i > 0 && folded_[i - 1] == "bitte")) return LexicalClass::verb;
    static const std::unordered_set<std::string> subjects = {"ich", "du",  "er",  "sie", "es",
                                                             "wir", "ihr", "man", "zu"};
    // "zu" is listed with the subjects because it precedes an infinitive: "zu gehen".
    if (i > 0 && subjects.contains(folded_[i - 1])) return LexicalClass::verb;
    // The last resort when no neighbour helps: a typical verb ending gives a verb, and anything
    // else, such as "blau", ends up as an adjective.
    static const char* verbEndings[] = {"en", "e", "t", "st", "n"};
    for (const char* e : verbEndings)
        if (endsWith(f, e)) return LexicalClass::verb;
    return LexicalClass::adjective;
}

// After the closed-class table, the dictionary's readings are counted per part of speech. The
// previous word chooses among them where it can, and otherwise the counts decide. No class is
// returned for a word the dictionary accepts without giving a usable reading.
std::optional<LexicalClass> LexiconTagger::french(int i, const Lexicon& lexicon,
                                                  const SpellChecker& spelling) const {
    std::string f = folded_[i];
    const int previous = i > 0 && classes_[i - 1] ? int(*classes_[i - 1]) : -1;
    if (auto c = lexicon.closedClass(TagLanguage::fr, f)) {
        // "je pense que": after a verb "que" introduces a clause.
        if ((f == "que" || f == "qu'") && isA(previous, LexicalClass::verb)) return LexicalClass::conjunction;
        // "en" is a preposition before a noun phrase, a pronoun before a verb ("j'en ai").
        if (f == "en") {
            if (i + 1 < int(words_.size())) {
                const std::string& next = folded_[i + 1];
                if (const auto nc = lexicon.closedClass(TagLanguage::fr, next);
                    nc && *nc == LexicalClass::verb)
                    return LexicalClass::pronoun;
                // "en" becomes a pronoun only if the next word has at least one analysis and all
                // of them are verbs. A single other reading, or no analysis at all, leaves it a
                // preposition.
                bool verbOnly = false, other = false;
                for (const std::string& a : spelling.analyze(Dictionary::fr, next)) {
                    const bool v = a.find("po:v") != std::string::npos;
                    verbOnly = verbOnly || v;
                    other = other || !v;
                }
                if (verbOnly && !other) return LexicalClass::pronoun;
            }
            return LexicalClass::preposition;
        }
        return c;
    }
    // Elided forms ("l'idée", "c'est"): the word after the apostrophe carries the class.
    if (const auto apostrophe = f.find('\''); apostrophe != std::string::npos && apostrophe + 1 < f.size()) {
        f = f.substr(apostrophe + 1);
        if (auto c = lexicon.closedClass(TagLanguage::fr, f)) return c;
    }
    int noun = 0, verb = 0, adjective = 0, adverb = 0;
    readFrench(spelling, f, startsUpper(words_[i].text) && !sentenceStart_[i], noun, verb, adjective, adverb);
    // No countable reading: "-ment" suggests an adverb, a word the dictionary accepts stays
    // without a class, and an unknown one is taken for a noun.
    if (noun + verb + adjective + adverb == 0) {
        if (endsWith(f, "ment")) return LexicalClass::adverb;
        return spelling.accepts(Dictionary::fr, f) ? std::nullopt : std::optional(LexicalClass::noun);
    }
    static const std::unordered_set<std::string> subjects = {"je",   "j'",   "tu",  "il",    "elle", "on",
                                                             "nous", "vous", "ils", "elles", "ne",   "n'",
                                                             "se",   "s'",   "me",  "m'",    "te",   "t'"};
    const std::string prev = i > 0 ? folded_[i - 1] : std::string();
    // Comes before the noun and adjective rules so that a subject pronoun decides for forms with
    // several readings: "ferme" is a verb in "il ferme".
    if (verb && (subjects.contains(prev) || isA(previous, LexicalClass::particle))) return LexicalClass::verb;
    if (adjective && noun) {
        // Both readings ("petite", "rouge"): an adjective after a noun, a verb or an adverb, and between
        // a determiner and a noun.
        if (isA(previous, LexicalClass::noun) || isA(previous, LexicalClass::verb) ||
            isA(previous, LexicalClass::adverb))
            return LexicalClass::adjective;
        // Looks one word ahead: in "la petite maison" the noun readings of "maison" outnumber its
        // adjective readings, so "petite" is the adjective. If they do not, the word falls through
        // to the next rule and becomes the noun itself.
        if (isA(previous, LexicalClass::determiner) && i + 1 < int(words_.size())) {
            int nn = 0, nv = 0, na = 0, nd = 0;
            readFrench(spelling, folded_[i + 1], false, nn, nv, na, nd);
            if (nn > na) return LexicalClass::adjective;
        }
    }
    if (isA(previous, LexicalClass::determiner) || isA(previous, LexicalClass::preposition)) {
        if (noun) return LexicalClass::noun;
        if (adjective) return LexicalClass::adjective;
    }
    // Covers an infinitive after another verb, as in "veut partir".
    if (verb && isA(previous, LexicalClass::verb) && !noun) return LexicalClass::verb;
    if (adverb && !noun && !verb) return LexicalClass::adverb;
    // Nothing in the context decided, so the largest count wins; on a tie noun precedes verb and
    // verb precedes adjective.
    if (noun >= verb && noun >= adjective) return LexicalClass::noun;
    if (verb >= adjective) return LexicalClass::verb;
    return LexicalClass::adjective;
}

// Adds to the caller's counters instead of setting them, so they must start at zero.
void LexiconTagger::readFrench(const SpellChecker& spelling, const std::string& folded,
                               bool capitalisedInText, int& noun, int& verb, int& adjective,
                               int& adverb) const {
    // Each word form is analysed once per text (a word is also looked at as the next word's neighbour).
    const std::string key = capitalisedInText ? folded + '\x01' : folded;
    if (auto it = frenchReadings_.find(key); it != frenchReadings_.end()) {
        noun += it->second[0];
        verb += it->second[1];
        adjective += it->second[2];
        adverb += it->second[3];
        return;
    }
    // Counted from zero in a local array, so that the cache stores this word's readings alone and
    // not whatever the caller had already summed.
    int counts[4] = {0, 0, 0, 0};
    countFrench(spelling, folded, capitalisedInText, counts[0], counts[1], counts[2], counts[3]);
    frenchReadings_.emplace(key, std::array<int, 4>{counts[0], counts[1], counts[2], counts[3]});
    noun += counts[0];
    verb += counts[1];
    adjective += counts[2];
    adverb += counts[3];
}

void LexiconTagger::countFrench(const SpellChecker& spelling, const std::string& folded,
                                bool capitalisedInText, int& noun, int& verb, int& adjective,
                                int& adverb) const {
    std::vector<std::string> analyses;
    // A capital in mid-sentence asks for the proper noun first ("Marie", not "marie" of "marier").
    if (capitalisedInText)
        analyses = spelling.analyze(Dictionary::fr, capitalised(text::Utf8::decode(folded)));
    bool proper = false;
    for (const std::string& a : analyses)
        proper = proper || a.find("po:prn") != std::string::npos || a.find("po:npr") != std::string::npos;
    // A proper-noun reading ends the count with a single noun, so readings of the lower-case form
    // cannot outvote it.
    if (proper) {
        ++noun;
        return;
    }
    // The lower-case form is used when the word had no capital in mid-sentence or when its
    // capitalised form gave no analysis. Otherwise the analyses of the capitalised form are kept.
    if (analyses.empty() || !capitalisedInText) analyses = spelling.analyze(Dictionary::fr, folded);
    for (const std::string& a : analyses) {
        // One analysis may carry several "po:" fields, and each is counted. In "po:nom is:mas" the
        // field starts at 0 and the blank is at 6, so the tag is the 3 characters from position 3,
        // "nom". A field at the end of the string has no blank and runs to the end.
        for (std::size_t p = a.find("po:"); p != std::string::npos; p = a.find("po:", p + 3)) {
            const std::size_t blank = a.find(' ', p);
            const std::string tag =
                a.substr(p + 3, blank == std::string::npos ? std::string::npos : blank - p - 3);
            if (tag == "nom" || tag == "npr" || tag == "prn")
                ++noun;
            else if (tag == "adj")
                ++adjective;
            else if (tag == "adv")
                ++adverb;
            else if (tag.size() >= 2 && tag[0] == 'v' && tag[1] >= '0' && tag[1] <= '3')
                ++verb;
        }
    }
}

// At each position the longest gazetteer name that starts there wins. Words without any candidate
// are only marked for the dictionary check, which nameType runs on demand.
void LexiconTagger::tagNames(const Lexicon& lexicon, const SpellChecker* spelling) {
    names_.assign(words_.size(), std::nullopt);
    dictionaryPending_.assign(words_.size(), false);
    lexicon_ = &lexicon;
    spelling_ = spelling;
    for (int i = 0; i < int(words_.size()); ++i) {
        // Already covered by a longer name found earlier. Skipping it keeps names from overlapping
        // and leaves its pending flag unset, so the dictionary cannot overwrite the gazetteer's
        // type.
        if (names_[i]) continue;
        const std::string f = withoutPossessive(folded_[i]);
        const auto* candidates = lexicon.namesStartingWith(f);
        if (!candidates) {
            dictionaryPending_[i] = spelling != nullptr && startsUpper(words_[i].text);
            continue;
        }
        const bool upper = startsUpper(words_[i].text);
        const Lexicon::Name* best = nullptr;
        // The first word matched through the look-up, so the comparison starts at word 1. Only the
        // first word needs a capital. A possessive ending is dropped from the last word alone, so
        // "New York's" still matches "new york". Among names of equal length the first one listed
        // is kept.
        for (const auto& name : *candidates) {
            if (i + int(name.words.size()) > int(words_.size())) continue;
            bool match = true;
            for (std::size_t k = 1; k < name.words.size() && match; ++k) {
                std::string g = folded_[i + k];
                if (k + 1 == name.words.size() && endsWith(g, "'s")) g.resize(g.size() - 2);
                match = g == name.words[k];
            }
            if (!match) continue;
            if (!upper) continue;
            if (name.entry.ambiguous && sentenceStart_[i]) continue;
            if (!best || name.words.size() > best->words.size()) best = &name;
        }
        // Such a word is not marked for the dictionary either: once the gazetteer lists names
        // starting with it, the gazetteer's verdict stands.
        if (!best) continue; // an ambiguous name in the wrong place, or part of a longer name
        for (std::size_t k = 0; k < best->words.size(); ++k)
            names_[i + k] = best->entry.type;
    }
}

// Expects the folded word without its possessive ending. The tests that rule a word out come
// first, then the French dictionary, which can tell the kinds of name apart, and then the English
// one.
std::optional<text::NameType> LexiconTagger::dictionaryName(int i, const std::string& folded,
                                                            const Lexicon& lexicon,
                                                            const SpellChecker& spelling) const {
    // A capitalised word that the English or French dictionary knows only with its capital is a
    // proper name ("Asheville", "Hadrian"); the French dictionary also says whether it is a first
    // name. Weekdays, months, function words and single letters ("I") are left out.
    const icu::UnicodeString& word = words_[i].text;
    if (!startsUpper(word) || word.length() < 2 || Lexicon::isWeekdayOrMonth(folded)) return std::nullopt;
    // All three tables are consulted whatever the language of the text, so a foreign function word
    // in a mixed text is not taken for a name.
    for (TagLanguage l : {TagLanguage::en, TagLanguage::de, TagLanguage::fr})
        if (lexicon.closedClass(l, folded)) return std::nullopt;
    const std::string written = capitalised(text::Utf8::decode(folded));
    // In German every noun is capitalised, and many are also names elsewhere ("Essen", "Zug"): there
    // a word the German dictionary knows is left to the gazetteer.
    if (language_ == TagLanguage::de && spelling.accepts(Dictionary::de, written)) return std::nullopt;
    // A word French also accepts in lower case is an ordinary word there, so its capitalised
    // analyses are skipped and only the English test remains. Otherwise the first analysis with a
    // name tag decides: "po:prn" gives a personal name, "po:npr" a place.
    if (!spelling.accepts(Dictionary::fr, folded)) {
        for (const std::string& a : spelling.analyze(Dictionary::fr, written)) {
            if (a.find("po:prn") != std::string::npos) return text::NameType::personalName;
            if (a.find("po:npr") != std::string::npos) return text::NameType::placeName;
        }
    }
    // This test shows only that the word needs its capital, not what kind of name it is, so every
    // hit is reported as a personal name.
    if (spelling.accepts(Dictionary::en, written) && !spelling.accepts(Dictionary::en, folded))
        return text::NameType::personalName;
    return std::nullopt;
}

} // namespace sorvane::nlp
