// Evaluation of the nlp module on the sentences in tests/nlp/data: the recogniser's accuracy and
// calibration side by side with CLD2 alone, the tagger's accuracy per class, time per call and memory
// after loading. Run through `make eval-nlp`; an optional argument names another data folder.

#include "nlp/DataDir.h"
#include "nlp/LanguageRecogniser.h"
#include "nlp/Lexicon.h"
#include "nlp/LexiconTagger.h"
#include "nlp/SorvaneNaturalLanguage.h"
#include "nlp/SpellChecker.h"
#include "nlp/Text.h"
#include "text/Utf8.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace sorvane;
using Clock = std::chrono::steady_clock;

namespace {

// Scores language recognition and tagging against labelled sentences, then prints accuracy,
// timings and memory. main loads the recogniser, the lexicons and the spell checker one after the
// other, reading the clocks around each. It then runs every recogniser sentence through three
// methods, and the tagger sentences through a class tagger and a name tagger. Tallies and maps
// gather the counts during these passes and are printed afterwards. Low scores are only reported:
// they do not change the exit code.
struct Sentence {
    int language;
    std::string text;
    int words;
};

// Reads the resident size from the Linux proc file. substr(6) drops "VmRSS:", and stol skips the
// blanks before the number and stops at the unit after it. Without the file or the line the result
// is 0.
long residentKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Processor time of the whole process (all threads), in seconds: wall time is unreliable on a busy machine.
double cpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Reads one sentence per line, grouped under headers such as "[de]". Blank lines and lines
// starting with # are skipped, and so are sentences before the first header or under one whose
// index is negative. Every returned sentence thus has a language of 0 or more.
std::vector<Sentence> readSentences(const std::string& path) {
    std::ifstream in(path);
    std::vector<Sentence> out;
    int language = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // For "[de]" the bracket is found at 3, so substr(1, 2) gives "de".
            language = nlp::LanguageRecogniser::indexOf(line.substr(1, line.find(']') - 1));
            continue;
        }
        if (language < 0) continue;
        out.push_back({language, line, int(nlp::splitWords(sorvane::text::Utf8::decode(line)).size())});
    }
    return out;
}

// Each add raises exactly one counter. An answer that is not confident counts as unsure even when
// it is correct, so right holds only answers that were both confident and correct.
struct Tally {
    int right = 0, wrong = 0, unsure = 0;
    void add(bool confident, bool correct) {
        if (!confident)
            ++unsure;
        else if (correct)
            ++right;
        else
            ++wrong;
    }
    int total() const { return right + wrong + unsure; }
    std::string cell() const {
        // Three fields of five characters and two blanks make 17, the width of the column titles
        // printed in main.
        char buf[64];
        // An empty tally divides by 1 and prints zeros. Otherwise 3 right and 1 wrong give 75.0,
        // 25.0 and 0.0.
        const double n = total() ? total() : 1;
        std::snprintf(buf, sizeof buf, "%5.1f %5.1f %5.1f", 100 * right / n, 100 * wrong / n,
                      100 * unsure / n);
        return buf;
    }
};

// The enum value is the index, so the order here must follow text::LexicalClass. The spelling
// matters too: main compares these names with the classes written in the tagger data.
const char* className(text::LexicalClass c) {
    static const char* names[] = {"noun",     "verb",       "adjective",   "adverb",
                                  "pronoun",  "determiner", "preposition", "conjunction",
                                  "particle", "number",     "interjection"};
    return names[int(c)];
}

} // namespace

int main(int argc, char** argv) {
    const std::string dataDir = argc > 1 ? argv[1] : SORVANE_NLP_EVAL_DATA;
    // Taken before anything is loaded, so the difference from rssLoaded covers all three loads
    // together.
    const long rssStart = residentKiB();

    // t and c are reset before each constructor, so each pair of times belongs to one load alone.
    auto t = Clock::now();
    double c = cpuSeconds();
    nlp::LanguageRecogniser recogniser(nlp::dataDirectory());
    const double recogniserLoad = secondsSince(t), recogniserCpu = cpuSeconds() - c;
    t = Clock::now();
    c = cpuSeconds();
    nlp::Lexicon lexicon(nlp::dataDirectory());
    const double lexiconLoad = secondsSince(t), lexiconCpu = cpuSeconds() - c;
    t = Clock::now();
    c = cpuSeconds();
    nlp::SpellChecker spelling;
    const double spellingLoad = secondsSince(t), spellingCpu = cpuSeconds() - c;
    const long rssLoaded = residentKiB();

    // Recogniser.
    const auto sentences = readSentences(dataDir + "/language-eval.txt");
    // The position here is the index m used below: 0 and 1 return probabilities, 2 is CLD2 with
    // only a reliable flag.
    const char* methods[] = {"recogniser", "without CLD2", "CLD2 alone"};
    std::map<int, Tally> perLanguage[3];
    Tally all[3], longer[3];
    // The third row stays at zero, because CLD2 alone yields no probability to sort into a band.
    int bins[3][4] = {}, binsRight[3][4] = {};
    int clearMain = 0, clearMainConfident = 0;
    std::vector<std::string> misses;
    for (const Sentence& s : sentences) {
        const icu::UnicodeString text = sorvane::text::Utf8::decode(s.text);
        for (int m = 0; m < 3; ++m) {
            int answer = -1;
            double probability = 0;
            bool confident = false;
            if (m < 2) {
                const nlp::Recognition r =
                    m == 0 ? recogniser.recognise(text) : recogniser.recogniseWithoutCld2(text);
                answer = r.best;
                // With no answer, best is negative and must not be used as an index. Probability 0
                // puts the sentence in the lowest band.
                probability = answer >= 0 ? r.probability[answer] : 0;
                confident = probability >= nlp::confidentProbability;
                // Each band includes its lower limit: 0.79 goes to band 1, 0.8 to band 2 and 0.95
                // to band 3.
                const int bin = probability < 0.5 ? 0 : probability < 0.8 ? 1 : probability < 0.95 ? 2 : 3;
                ++bins[m][bin];
                binsRight[m][bin] += answer == s.language;
            } else {
                const nlp::Cld2Reading c = nlp::LanguageRecogniser::cld2(text);
                // A missing language becomes -1, which matches no sentence because readSentences
                // drops negative indices.
                answer = c.language.value_or(-1);
                // A reading that calls itself reliable but names no language still counts as
                // unsure.
                confident = c.reliable && answer >= 0;
            }
            const bool correct = answer == s.language;
            perLanguage[m][s.language].add(confident, correct);
            all[m].add(confident, correct);
            if (s.words >= 5) longer[m].add(confident, correct);
            // Indices 0 to 2 are English, German and French. This summary leaves out sentences
            // under five words and looks at the full recogniser only.
            if (m == 0 && s.language < 3 && s.words >= 5) {
                ++clearMain;
                clearMainConfident += confident && correct;
            }
            // Lists correct answers too if they were not confident, so the list is longer than the
            // count of wrong ones.
            if (m == 0 && (!confident || !correct)) {
                char buf[512];
                // The width of 60 pads short sentences but does not cut long ones; snprintf cuts
                // the whole line to fit the buffer. Padding counts bytes, so accented letters
                // shift the columns.
                std::snprintf(buf, sizeof buf, "  [%s] %-60s → %s %.2f", text::candidateLanguages[s.language],
                              s.text.c_str(), answer >= 0 ? text::candidateLanguages[answer] : "-",
                              probability);
                misses.push_back(buf);
            }
        }
    }
    std::printf("Language recogniser: %zu sentences; cells are %% confident-and-right, confident-and-wrong, "
                "not confident\n",
                sentences.size());
    std::printf("(confident: probability >= 0.8; CLD2 alone: its answer when it calls itself reliable)\n\n");
    std::printf("%-6s", "");
    for (const char* m : methods)
        std::printf(" | %-17s", m);
    std::printf("\n");
    for (int l = 0; l < nlp::languageCount; ++l) {
        std::printf("%-6s", text::candidateLanguages[l]);
        for (int m = 0; m < 3; ++m)
            std::printf(" | %s", perLanguage[m][l].cell().c_str());
        std::printf("\n");
    }
    std::printf("%-6s", "all");
    for (int m = 0; m < 3; ++m)
        std::printf(" | %s", all[m].cell().c_str());
    std::printf("\n%-6s", ">=5 w");
    for (int m = 0; m < 3; ++m)
        std::printf(" | %s", longer[m].cell().c_str());
    std::printf("\n\nCalibration (share right per probability band):\n");
    const char* bandNames[] = {"< 0.5", "0.5-0.8", "0.8-0.95", ">= 0.95"};
    for (int m = 0; m < 2; ++m) {
        std::printf("  %-13s", methods[m]);
        for (int b = 0; b < 4; ++b)
            std::printf("  %s: %d/%d", bandNames[b], binsRight[m][b], bins[m][b]);
        std::printf("\n");
    }
    std::printf("  en/de/fr sentences of 5+ words reaching 0.8 and right: %d/%d (%.1f %%)\n",
                clearMainConfident, clearMain, 100.0 * clearMainConfident / (clearMain ? clearMain : 1));
    std::printf("\nNot confident or wrong:\n");
    for (const auto& m : misses)
        std::printf("%s\n", m.c_str());

    // Tagger.
    std::ifstream tagged(dataDir + "/tagger-eval.txt");
    std::map<std::string, std::pair<int, int>> classScore; // "lang class" → right, total
    std::map<std::string, std::pair<int, int>> nameScore;
    std::vector<std::string> tagMisses;
    // The data must name a language before its first sentence, because this value is used as an
    // array index below.
    int language = -1;
    double tagSeconds = 0;
    int tagCalls = 0;
    std::string batch = "tuning";
    std::map<std::string, std::pair<int, int>> perBatch; // "lang batch" → right, total
    for (std::string line; std::getline(tagged, line);) {
        // Has to come before the comment test, which would otherwise swallow the batch line
        // because it also starts with #.
        if (line.rfind("#! ", 0) == 0) {
            batch = line.substr(3); // "tuning": sentences the rules were refined on; "held-out": the others
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any header other than "[de]" or "[fr]" selects English. The numbers serve both as
            // TagLanguage values and as indices into candidateLanguages, so the three must agree.
            language = line == "[de]" ? 1 : line == "[fr]" ? 2 : 0;
            continue;
        }
        // Tokens "word/class" or "word/class/name"; the sentence is the words joined with blanks.
        std::istringstream in(line);
        std::string text;
        struct Expect {
            std::int32_t offset;
            std::string word, cls, name;
        };
        std::vector<Expect> expects;
        for (std::string tok; in >> tok;) {
            // In "Paris/noun/place" the slashes are at 5 and 10: the word is "Paris", the class is
            // the 4 characters from 6, and the name is the rest from 11. With one slash the name
            // stays empty.
            const auto a = tok.find('/');
            const auto b = a == std::string::npos ? std::string::npos : tok.find('/', a + 1);
            const std::string word = tok.substr(0, a);
            if (!text.empty()) text += ' ';
            // The taggers are asked by position in the decoded text, so the offset counts UTF-16
            // units and not bytes: after "Café " it is 5, where the UTF-8 string has 6. It is
            // taken after the blank is added and before the word is.
            const std::int32_t offset = sorvane::text::Utf8::decode(text).length();
            text += word;
            // A token without a slash is part of the sentence, giving context to its neighbours,
            // but is not scored.
            if (a == std::string::npos) continue;
            expects.push_back({offset, word, tok.substr(a + 1, b == std::string::npos ? b : b - a - 1),
                               b == std::string::npos ? "" : tok.substr(b + 1)});
        }
        const icu::UnicodeString u = sorvane::text::Utf8::decode(text);
        const auto tl = nlp::TagLanguage(language);
        // Only the two constructions are timed. The lookups in the scoring loop below are left
        // out, which is why the report speaks of time per tagger built.
        const double start = cpuSeconds();
        nlp::LexiconTagger classes(u, text::TagScheme::lexicalClass, tl, lexicon, &spelling);
        nlp::LexiconTagger names(u, text::TagScheme::nameType, tl, lexicon, &spelling);
        tagSeconds += cpuSeconds() - start;
        tagCalls += 2;
        const std::string lang = text::candidateLanguages[language];
        for (const Expect& e : expects) {
            const auto c = classes.lexicalClass(e.offset);
            // No answer becomes "none", which is a miss unless the data expects that very word.
            const std::string got = c ? className(*c) : "none";
            // The map creates a missing entry as 0/0 and the total is raised at once, so no entry
            // printed later divides by zero.
            auto& score = classScore[lang + " " + e.cls];
            ++score.second;
            auto& b = perBatch[lang + " " + batch];
            ++b.second;
            if (got == e.cls) ++b.first;
            if (got == e.cls)
                ++score.first;
            else
                tagMisses.push_back("  [" + lang + "] " + e.word + ": " + got + " (want " + e.cls +
                                    ") in \"" + text + "\"");
            const auto n = names.nameType(e.offset);
            // No name becomes an empty string, the same as a token without a third field. A plain
            // word is therefore right when the tagger finds no name, and it is scored under
            // "none".
            const std::string gotName = !n                                   ? ""
                                        : *n == text::NameType::personalName ? "person"
                                        : *n == text::NameType::placeName    ? "place"
                                                                             : "organization";
            auto& ns = nameScore[lang + " " + (e.name.empty() ? "none" : e.name)];
            ++ns.second;
            if (gotName == e.name)
                ++ns.first;
            else
                tagMisses.push_back("  [" + lang + "] " + e.word + ": name " +
                                    (gotName.empty() ? "none" : gotName) + " (want " +
                                    (e.name.empty() ? "none" : e.name) + ")");
        }
    }
    std::printf("\nTagger accuracy per class (right/total):\n");
    std::map<std::string, std::pair<int, int>> perLanguageTotal;
    for (const auto& [k, v] : classScore) {
        std::printf("  %-20s %3d/%-3d %5.1f %%\n", k.c_str(), v.first, v.second, 100.0 * v.first / v.second);
        // Keys such as "de noun" start with a two-letter language code, which groups the classes
        // into one total per language.
        auto& tot = perLanguageTotal[k.substr(0, 2)];
        tot.first += v.first;
        tot.second += v.second;
    }
    for (const auto& [k, v] : perLanguageTotal)
        std::printf("  %-20s %3d/%-3d %5.1f %%\n", (k + " all classes").c_str(), v.first, v.second,
                    100.0 * v.first / v.second);
    for (const auto& [k, v] : perBatch)
        std::printf("  %-20s %3d/%-3d %5.1f %%\n", k.c_str(), v.first, v.second, 100.0 * v.first / v.second);
    std::printf("Name types (right/total):\n");
    for (const auto& [k, v] : nameScore)
        std::printf("  %-20s %3d/%-3d %5.1f %%\n", k.c_str(), v.first, v.second, 100.0 * v.first / v.second);
    std::printf("Tagger misses:\n");
    for (const auto& m : tagMisses)
        std::printf("%s\n", m.c_str());

    // Time per call.
    const int rounds = 20;
    // Decoded ahead of the loops so that UTF-8 conversion does not count towards the time per
    // call.
    std::vector<icu::UnicodeString> texts;
    for (const Sentence& s : sentences)
        texts.push_back(sorvane::text::Utf8::decode(s.text));
    double start = cpuSeconds();
    for (int r = 0; r < rounds; ++r)
        for (const auto& text : texts)
            (void)recogniser.recognise(text);
    const double perRecognise = (cpuSeconds() - start) / (rounds * double(texts.size()));
    // CLD2 is timed in a run of its own over the same texts. The "of which" share in the report
    // compares two runs and is not measured inside the recogniser.
    start = cpuSeconds();
    for (int r = 0; r < rounds; ++r)
        for (const auto& text : texts)
            (void)nlp::LanguageRecogniser::cld2(text);
    const double perCld2 = (cpuSeconds() - start) / (rounds * double(texts.size()));
    std::printf("\nProcessor time per call: recogniser %.1f µs (of which CLD2 %.1f µs), tagger %.1f µs per "
                "tagger built "
                "(eval sentences)\n",
                perRecognise * 1e6, perCld2 * 1e6, tagCalls ? tagSeconds / tagCalls * 1e6 : 0.0);
    std::printf("Loading (wall / processor time): recogniser %.3f / %.3f s, tagger lexicons %.3f / %.3f s, "
                "hunspell en/de/fr %.3f / %.3f s\n",
                recogniserLoad, recogniserCpu, lexiconLoad, lexiconCpu, spellingLoad, spellingCpu);
    std::printf("Memory: %ld KiB resident before loading, %ld KiB after (+%ld KiB)\n", rssStart, rssLoaded,
                rssLoaded - rssStart);
    return 0;
}
