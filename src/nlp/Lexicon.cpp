/*
 * Loads word lists into hash tables and answers lookups on them: closed word classes per language,
 * names filed by their first word, and WordNet weights per part of speech. The constructor fills
 * the tables and the const lookups only read them. A closed-class or name file that cannot be
 * opened throws LoadError, while an absent WordNet file just adds no entries. The tables are
 * searched exactly as given, so callers pass folded words; only the WordNet lookup also tries base
 * forms.
 */
#include "nlp/Lexicon.h"

#include "nlp/LanguageRecogniser.h"
#include "text/Utf8.h"
#include "text/WordTables.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_set>

namespace sorvane::nlp {

namespace {

// These spellings are the ones a closed-class file may put before its colon; readClosed treats any
// other as a load error.
std::optional<text::LexicalClass> classNamed(const std::string& name) {
    using C = text::LexicalClass;
    static const std::unordered_map<std::string, C> map = {{"noun", C::noun},
                                                           {"verb", C::verb},
                                                           {"adjective", C::adjective},
                                                           {"adverb", C::adverb},
                                                           {"pronoun", C::pronoun},
                                                           {"determiner", C::determiner},
                                                           {"preposition", C::preposition},
                                                           {"conjunction", C::conjunction},
                                                           {"particle", C::particle},
                                                           {"number", C::number},
                                                           {"interjection", C::interjection}};
    auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// Runs of whitespace count as one separator, so no empty words come out and a carriage return at
// the line's end is dropped.
std::vector<std::string> splitBlank(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

Lexicon::Lexicon(const std::string& dataDir, const std::string& wordNetDir) {
    readClosed(TagLanguage::en, dataDir + "/closed/en.txt");
    readClosed(TagLanguage::de, dataDir + "/closed/de.txt");
    readClosed(TagLanguage::fr, dataDir + "/closed/fr.txt");
    readNames(dataDir + "/names.txt");
    readWordNet(wordNetDir);
}

void Lexicon::readClosed(TagLanguage language, const std::string& path) {
    std::ifstream in(path);
    if (!in) throw LoadError("cannot read " + path);
    auto& table = closed_[int(language)];
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto colon = line.find(':');
        // A line without a colon is skipped silently, but an unknown class name before a colon
        // stops the load.
        if (colon == std::string::npos) continue;
        const auto cls = classNamed(line.substr(0, colon));
        if (!cls) throw LoadError(path + ": unknown class in \"" + line.substr(0, colon) + "\"");
        // A word listed under two classes keeps the first, so the order of lines in the file
        // matters.
        for (const std::string& w : splitBlank(line.substr(colon + 1)))
            table.try_emplace(w, *cls);
    }
}

void Lexicon::readNames(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw LoadError("cannot read " + path);
    // Names are collected first and filed afterwards, because an "ambiguous" line may come after
    // the names it marks.
    std::unordered_set<std::string> ambiguous;
    std::vector<std::pair<std::string, text::NameType>> all;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string kind = line.substr(0, colon);
        const auto words = splitBlank(line.substr(colon + 1));
        if (kind == "ambiguous") {
            ambiguous.insert(words.begin(), words.end());
            continue;
        }
        text::NameType type;
        if (kind == "person")
            type = text::NameType::personalName;
        else if (kind == "place")
            type = text::NameType::placeName;
        else if (kind == "organization")
            type = text::NameType::organizationName;
        else
            throw LoadError(path + ": unknown name type \"" + kind + "\"");
        for (const auto& w : words)
            all.emplace_back(w, type);
    }
    // Underscores join the words of a longer name: "new_york" becomes {"new", "york"} and is filed
    // under "new".
    for (const auto& [written, type] : all) {
        Name name;
        std::string part;
        for (char c : written) {
            if (c == '_') {
                name.words.push_back(part);
                part.clear();
            } else {
                part.push_back(c);
            }
        }
        name.words.push_back(part);
        // The ambiguous list is matched on the written form, so a longer name must have its
        // underscores there too.
        name.entry = {type, ambiguous.contains(written)};
        auto& list = names_[name.words.front()];
        // The same word sequence listed twice keeps its first type.
        bool known = false;
        for (const auto& n : list)
            known = known || n.words == name.words;
        if (!known) list.push_back(std::move(name));
    }
}

void Lexicon::readWordNet(const std::string& dir) {
    // Index lines: lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
    const char* files[] = {"noun", "verb", "adj", "adv"};
    // Reserving up front spares repeated rehashing while the four index files load into one map.
    wordNet_.reserve(160000);
    std::vector<std::string_view> fields;
    for (int pos = 0; pos < 4; ++pos) {
        std::ifstream in(dir + "/index." + files[pos]);
        for (std::string line; std::getline(in, line);) {
            // The index files open with a licence text whose lines start with a blank.
            if (line.empty() || line[0] == ' ') continue;
            fields.clear();
            std::string_view rest(line);
            while (!rest.empty()) {
                const auto blank = rest.find(' ');
                // The fields are views into line and so are valid only until the next getline;
                // consecutive blanks give no field.
                if (blank != 0) fields.push_back(rest.substr(0, blank));
                if (blank == std::string_view::npos) break;
                rest.remove_prefix(blank + 1);
            }
            // Entries of several words are written with underscores and are left out, since
            // lookups are for single words.
            if (fields.size() < 6 || fields[0].find('_') != std::string_view::npos) continue;
            // The pointer symbols vary in number and push the later fields along: with p_cnt 3,
            // sense_cnt is field 7 and tagsense_cnt field 8.
            const std::size_t pointers = std::strtoul(std::string(fields[3]).c_str(), nullptr, 10);
            if (fields.size() < 6 + pointers) continue;
            const double senses = std::strtod(std::string(fields[4 + pointers]).c_str(), nullptr);
            const double tagged = std::strtod(std::string(fields[5 + pointers]).c_str(), nullptr);
            // Mostly the count of tagged senses; the 0.2 per sense keeps a word that was never
            // tagged above zero, which wordNet requires of a match. Two senses with ten tagged
            // give 10.4.
            wordNet_[std::string(fields[0])].weight[pos] = float(tagged + 0.2 * senses);
        }
        std::ifstream exc(dir + "/" + files[pos] + ".exc");
        for (std::string line; std::getline(exc, line);) {
            const auto words = splitBlank(line);
            // The first word is the irregular form and the rest are its base forms, as in "geese
            // goose".
            if (words.size() >= 2) exceptions_[pos][words[0]].assign(words.begin() + 1, words.end());
        }
    }
}

std::optional<WordNetEntry> Lexicon::lemma(const std::string& word) const {
    auto it = wordNet_.find(word);
    if (it == wordNet_.end()) return std::nullopt;
    return it->second;
}

// Collects the weights of every base form the word could come from, so one word may score in
// several parts of speech. Nothing is returned when no candidate is a known lemma.
std::optional<WordNetEntry> Lexicon::wordNet(const std::string& folded) const {
    if (wordNet_.empty() || folded.empty()) return std::nullopt;
    WordNetEntry result;
    bool found = false;
    // Accepts a candidate only if WordNet has it in that part of speech, which is what weeds out
    // the false bases the rules produce. Several bases in one part of speech keep the largest
    // weight rather than the sum.
    auto take = [&](int pos, const std::string& base) {
        if (auto e = lemma(base); e && e->weight[pos] > 0) {
            result.weight[pos] = std::max(result.weight[pos], e->weight[pos]);
            found = true;
        }
    };
    // The form itself, the exception lists, then WordNet's detachment rules per part of speech.
    for (int pos = 0; pos < 4; ++pos)
        take(pos, folded);
    // Irregular forms such as "geese" cannot be reached by swapping endings.
    for (int pos = 0; pos < 4; ++pos) {
        auto it = exceptions_[pos].find(folded);
        if (it != exceptions_[pos].end())
            for (const auto& base : it->second)
                take(pos, base);
    }
    struct Rule {
        int pos;
        const char* suffix;
        const char* ending;
    };
    // Positions 0, 1 and 2 are noun, verb and adjective, as in the list of index files; adverbs
    // have no rules. Every fitting rule is tried: "boxes" gives "boxe" by the first and "box" by
    // the third.
    static const Rule rules[] = {{0, "s", ""},      {0, "ses", "s"},   {0, "xes", "x"},   {0, "zes", "z"},
                                 {0, "ches", "ch"}, {0, "shes", "sh"}, {0, "men", "man"}, {0, "ies", "y"},
                                 {1, "s", ""},      {1, "ies", "y"},   {1, "es", "e"},    {1, "es", ""},
                                 {1, "ed", "e"},    {1, "ed", ""},     {1, "ing", "e"},   {1, "ing", ""},
                                 {2, "er", ""},     {2, "est", ""},    {2, "er", "e"},    {2, "est", "e"}};
    for (const Rule& r : rules) {
        // At least two characters must remain before the suffix, so "bed" is not read as "b" plus
        // "ed".
        if (!endsWith(folded, r.suffix) || folded.size() <= std::strlen(r.suffix) + 1) continue;
        std::string base = folded.substr(0, folded.size() - std::strlen(r.suffix)) + r.ending;
        take(r.pos, base);
        // "running" → "runn" → "run", "stopped" → "stop".
        if (*r.ending == '\0' && base.size() >= 3 && base[base.size() - 1] == base[base.size() - 2])
            take(r.pos, base.substr(0, base.size() - 1));
    }
    if (!found) return std::nullopt;
    return result;
}

std::optional<text::LexicalClass> Lexicon::closedClass(TagLanguage language,
                                                       const std::string& folded) const {
    const auto& table = closed_[int(language)];
    auto it = table.find(folded);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// Gives the names that begin with this word; the caller still has to compare their further words
// with the text. The pointer leads into the lexicon's own table and must not outlive it.
const std::vector<Lexicon::Name>* Lexicon::namesStartingWith(const std::string& folded) const {
    auto it = names_.find(folded);
    return it == names_.end() ? nullptr : &it->second;
}

bool Lexicon::isWeekdayOrMonth(const std::string& folded) {
    // The word tables hold ICU strings, so the UTF-8 word is decoded before the lookup.
    const icu::UnicodeString word = text::Utf8::decode(folded);
    return text::WordTables::weekdays().contains(word) || text::WordTables::months().contains(word);
}

} // namespace sorvane::nlp
