/*
 * Answers questions about language, word classes, names and spelling from three parts that are
 * built on first use and then kept. Language answers and automatic taggers go through one cached
 * recognition, so asking for the language and then for taggers of the same text runs the model
 * once. A tagger needs the lexicon and gives way to one without tags when it is missing; the
 * recogniser only helps to choose its language. The cached recognition is guarded by a mutex and
 * the parts by once-flags, so no set-up call has to come first.
 */
#include "nlp/SorvaneNaturalLanguage.h"

#include "nlp/DataDir.h"
#include "nlp/LanguageRecogniser.h"
#include "nlp/Lexicon.h"
#include "nlp/LexiconTagger.h"
#include "nlp/SpellChecker.h"
#include "nlp/Text.h"
#include "text/Utf8.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <unicode/uchar.h>

namespace sorvane::nlp {

namespace {

// The tagger of a system whose lexicons could not be read: no word has a tag.
class EmptyTagger final : public text::Tagger {
public:
    std::optional<text::LexicalClass> lexicalClass(std::int32_t) const override { return std::nullopt; }
    std::optional<text::NameType> nameType(std::int32_t) const override { return std::nullopt; }
};

} // namespace

// Full definition of the type the header only declares, which keeps the recogniser, lexicon and
// mutex types out of the header. The const methods can fill these fields because constness does
// not extend through the pointer.
struct SorvaneNaturalLanguage::Parts {
    std::once_flag recogniserOnce, lexiconOnce, spellingOnce;
    std::unique_ptr<LanguageRecogniser> recogniser;
    std::unique_ptr<Lexicon> lexicon;
    std::unique_ptr<SpellChecker> spelling;
    // The last text recognised and its recognition: the pipeline asks for the language and then for
    // two taggers of one text, and the recogniser is the costly part of each answer.
    std::mutex lastMutex;
    // Empty until the first recognition; until then last holds no answer and must not be used.
    // lastText, last and recognitions are read and written only under lastMutex, so that a text is
    // never paired with another text's result.
    std::optional<icu::UnicodeString> lastText;
    Recognition last;
    std::uint64_t recognitions = 0;
};

SorvaneNaturalLanguage::SorvaneNaturalLanguage(std::string dataDir)
    : dataDir_(std::move(dataDir)), parts_(std::make_unique<Parts>()) {}

// Defaulted here rather than in the header, because unique_ptr can delete Parts only where its
// definition is complete.
SorvaneNaturalLanguage::~SorvaneNaturalLanguage() = default;

namespace {

// Builds one part once; a part whose data cannot be read stays empty (its questions answer "none")
// and the reason is logged once.
template <typename T>
const T* loadOnce(std::once_flag& once, std::unique_ptr<T>& part, const std::string& dataDir) {
    // A LoadError is caught inside the callable, so the flag still counts as done: the part stays
    // null and loading is not tried again. Any other exception leaves call_once with the flag
    // unset, and the next call tries once more.
    std::call_once(once, [&] {
        try {
            part = std::make_unique<T>(dataDir);
        } catch (const LoadError& e) {
            std::fprintf(stderr, "Sorvane: could not load language data: %s\n", e.what());
        }
    });
    return part.get();
}

} // namespace

const LanguageRecogniser* SorvaneNaturalLanguage::recogniser() const {
    return loadOnce(parts_->recogniserOnce, parts_->recogniser, dataDir_);
}

const Lexicon* SorvaneNaturalLanguage::lexicon() const {
    return loadOnce(parts_->lexiconOnce, parts_->lexicon, dataDir_);
}

const SpellChecker& SorvaneNaturalLanguage::spellChecker() const {
    // Unlike the other parts, this one takes the checker's own default directory, not dataDir_.
    // Missing dictionaries merely stay closed, so there is an object to refer to even when none is
    // installed.
    std::call_once(parts_->spellingOnce, [&] { parts_->spelling = std::make_unique<SpellChecker>(); });
    return *parts_->spelling;
}

std::uint64_t SorvaneNaturalLanguage::recognitions() const {
    const std::lock_guard lock(parts_->lastMutex);
    return parts_->recognitions;
}

namespace {

// The recognition of text, from the last one when it was of the same text; none without a recogniser.
std::optional<Recognition> recognitionOf(const LanguageRecogniser* model, const icu::UnicodeString& text,
                                         std::mutex& mutex, std::optional<icu::UnicodeString>& lastText,
                                         Recognition& last, std::uint64_t& count) {
    if (!model) return std::nullopt;
    {
        // The lock covers the comparison and the copy, not the recognition below, so a long run
        // does not hold up callers whose text is cached. Two threads with the same new text may
        // therefore both run the model; both runs are counted and the later one to finish is kept.
        const std::lock_guard lock(mutex);
        if (lastText && *lastText == text) return last;
    }
    Recognition r = model->recognise(text);
    const std::lock_guard lock(mutex);
    ++count;
    lastText = text;
    last = r;
    return r;
}

} // namespace

std::optional<text::LanguageHypothesis>
SorvaneNaturalLanguage::bestLanguage(const icu::UnicodeString& text) const {
    const auto r = recognitionOf(recogniser(), text, parts_->lastMutex, parts_->lastText, parts_->last,
                                 parts_->recognitions);
    // A negative best means the recogniser settled on no language; it must be ruled out before
    // best is used as an index.
    if (!r || r->best < 0) return std::nullopt;
    return text::LanguageHypothesis{text::candidateLanguages[r->best], r->probability[r->best]};
}

std::optional<std::string> SorvaneNaturalLanguage::dominantLanguage(const icu::UnicodeString& text) const {
    const auto r = recognitionOf(recogniser(), text, parts_->lastMutex, parts_->lastText, parts_->last,
                                 parts_->recognitions);
    if (!r || r->best < 0) return std::nullopt;
    return std::string(text::candidateLanguages[r->best]);
}

std::unique_ptr<text::Tagger> SorvaneNaturalLanguage::tagger(const icu::UnicodeString& text,
                                                             text::TagScheme scheme) const {
    const Lexicon* words = lexicon();
    if (!words) return std::make_unique<EmptyTagger>();
    // The tagger knows English, German and French: the likeliest of the three.
    const auto r = recognitionOf(recogniser(), text, parts_->lastMutex, parts_->lastText, parts_->last,
                                 parts_->recognitions);
    // English stands when there is no recogniser or it found no language.
    TagLanguage language = TagLanguage::en;
    if (r && r->best >= 0) {
        int best = 0;
        // Compares only the first three scores, even if another language won overall. Scores of
        // -40, -35 and -50 give best = 1, hence TagLanguage(1); a tie keeps the lower index. The
        // cast relies on the first three recogniser languages having the same order as
        // TagLanguage.
        for (int l = 1; l < 3; ++l)
            if (r->logScore[l] > r->logScore[best]) best = l;
        language = TagLanguage(best);
    }
    return std::make_unique<LexiconTagger>(text, scheme, language, *words, &spellChecker());
}

std::unique_ptr<text::Tagger> SorvaneNaturalLanguage::taggerIn(const icu::UnicodeString& text,
                                                               text::TagScheme scheme,
                                                               text::StyleLanguage language) const {
    const Lexicon* words = lexicon();
    if (!words) return std::make_unique<EmptyTagger>();
    // The caller has named the language, so the recogniser is neither loaded nor run. Any style
    // language other than German or French is tagged as English.
    const TagLanguage tagLanguage = language == text::StyleLanguage::de   ? TagLanguage::de
                                    : language == text::StyleLanguage::fr ? TagLanguage::fr
                                                                          : TagLanguage::en;
    return std::make_unique<LexiconTagger>(text, scheme, tagLanguage, *words, &spellChecker());
}

bool SorvaneNaturalLanguage::isKnownWord(const icu::UnicodeString& word) const {
    return spellChecker().isKnown(word);
}

std::shared_ptr<const SorvaneNaturalLanguage> makeNaturalLanguage() {
    // Initialisation of a local static is thread-safe, and the constructor only stores the path,
    // so the first call reads no lexicon.
    static const std::shared_ptr<const SorvaneNaturalLanguage> shared =
        std::make_shared<const SorvaneNaturalLanguage>(dataDirectory());
    return shared;
}

std::optional<std::unordered_set<std::string>> readLowercaseWords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable file gives none, which callers can tell from a readable list without
    // lower-case words, an empty set.
    if (!in) return std::nullopt;
    std::unordered_set<std::string> words;
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed, so a file with CRLF endings would otherwise store
        // "word\r", which no look-up of "word" matches.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const icu::UnicodeString u = text::Utf8::decode(line);
        // Tests the whole first code point, so letters outside ASCII count too: "été" is kept,
        // while "Berlin" and "3rd" are left out.
        if (u_islower(u.char32At(0))) words.insert(std::move(line));
    }
    return words;
}

const std::optional<std::unordered_set<std::string>>& systemLowercaseWords() {
    // A failed read is remembered as well: a list installed later is not noticed until the program
    // restarts.
    static const std::optional<std::unordered_set<std::string>> words =
        readLowercaseWords("/usr/share/dict/words");
    return words;
}

} // namespace sorvane::nlp
