/*
 * Decides which capitals and full stops survive when dictated text is cleaned, restyled, joined or
 * inserted into other text. The entry points that change text split it into tokens or take
 * character offsets, ask whether a word begins a sentence and whether its capital belongs to it,
 * then change the first letter or drop a dot. The position test has three answers, and an
 * undecided position leaves a word as it is in apply. Word tables are consulted before the
 * language taggers, which are costlier and built on demand. Offsets given to a tagger must index
 * the very text that tagger was made from.
 */
#include "text/Casing.h"

#include "text/Atoms.h"
#include "text/Backtracking.h"
#include "text/Style.h"
#include "text/WordTables.h"
#include "text/internal/Graphemes.h"

#include <algorithm>
#include <memory>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace sorvane::text::Casing {

namespace {

using icu::UnicodeString;

bool isText(const Tok& token, const char16_t* text) {
    return !token.isWord && token.text == text;
}

bool isSentenceEnd(const Tok& token) {
    return isText(token, u".") || isText(token, u"?") || isText(token, u"!") || isText(token, u"\u2026");
}

// After one of these marks the sentence surely goes on, so startsSentence answers false. Marks
// missing here and from isSentenceEnd, such as a colon, leave the position undecided.
bool isClauseMark(const Tok& token) {
    return isText(token, u",") || isText(token, u";") || isText(token, u"-") || isText(token, u"\u2013") ||
           isText(token, u"\u2014") || isText(token, u")");
}

bool isName(std::optional<NameType> type) {
    return type.has_value();
}

bool isWeekday(const UnicodeString& word) {
    return WordTables::weekdays().contains(word);
}
bool isMonth(const UnicodeString& word) {
    return WordTables::months().contains(word);
}

// A known language wins. Otherwise the guess is only between German and English, so French text
// without a given language is handled by the English rules.
StyleLanguage effectiveLanguage(std::optional<StyleLanguage> language, const UnicodeString& text,
                                const NaturalLanguage& nl) {
    if (language) return *language;
    return capitalisesNouns(text, nl) ? StyleLanguage::de : StyleLanguage::en;
}

// The two taggers over one text, created on first use; in the text's language when the caller knows
// it, which spares the recogniser a run per tagger.
class Taggers {
public:
    // Only references to nl and text are stored, so both must outlive this object, and text must
    // not change while offsets into it are in use.
    Taggers(const NaturalLanguage& nl, const UnicodeString& text, std::optional<StyleLanguage> language)
        : nl_(nl), text_(text), language_(language) {}
    const Tagger& names() {
        if (!names_) names_ = make(TagScheme::nameType);
        return *names_;
    }
    const Tagger& classes() {
        if (!classes_) classes_ = make(TagScheme::lexicalClass);
        return *classes_;
    }

private:
    std::unique_ptr<Tagger> make(TagScheme scheme) const {
        return language_ ? nl_.taggerIn(text_, scheme, *language_) : nl_.tagger(text_, scheme);
    }
    const NaturalLanguage& nl_;
    const UnicodeString& text_;
    std::optional<StyleLanguage> language_;
    std::unique_ptr<Tagger> names_;
    std::unique_ptr<Tagger> classes_;
};

// The tests run from cheap to costly: word tables first, then the name tagger, then the word
// classes. A weekday, month, formal pronoun or name keeps its capital in any language.
bool keepsCapitalWith(const UnicodeString& word, std::int32_t offset, std::optional<StyleLanguage> language,
                      const KeepCasing& keepCasing, Taggers& taggers) {
    if (Style::keepsCapital(word, keepCasing)) return true;
    if (isWeekday(word) || isMonth(word) || formalYou().contains(word)) return true;
    if (isName(taggers.names().nameType(offset))) return true;
    // English and French capitalise no ordinary nouns, so nothing further can justify the capital.
    // Any other language, or an unknown one, goes on to the word class.
    if (language == StyleLanguage::en || language == StyleLanguage::fr) return false;
    const auto cls = taggers.classes().lexicalClass(offset);
    // Without a class the word might be a noun, so the capital stays. isFunctionWord leaves verbs
    // out, so a word tagged as a verb also keeps its capital here, as a German verb used as a noun
    // needs.
    if (!cls) return true;
    return !isFunctionWord(*cls);
}

// Every character a lowercase letter or one of "'", "’", "-".
bool plainLowercase(const UnicodeString& word) {
    // The walk stops at the first character that fails, so plain holds the verdict on the whole
    // word. "iPhone" fails at its capital P, which keeps apply from turning it into "IPhone".
    bool plain = true;
    Graphemes::forEachChar(word, [&](std::int32_t start, std::int32_t end) {
        const UChar32 c = word.char32At(start);
        const bool joiner = end - start == 1 && (c == u'\'' || c == u'\u2019' || c == u'-');
        plain = joiner || (Chars::isLetter(c) && Chars::isLowercase(word, start, end));
        return plain;
    });
    return plain;
}

bool isBlankOrTab(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Line breaks are not trimmed: fit must still see one at the end, as it counts as a sentence end
// there.
UnicodeString trimTrailingBlanks(const UnicodeString& s) {
    std::int32_t end = s.length();
    while (end > 0 && isBlankOrTab(s.charAt(end - 1)))
        --end;
    return UnicodeString(s, 0, end);
}

// Case and diacritics removed, for comparing what the user sees.
UnicodeString folded(const UnicodeString& s) {
    // Decomposition splits "é" into "e" and a combining accent, and the loop drops the accent. If
    // the normalizer fails, the text is used undecomposed, so precomposed letters keep their
    // accents but case is still folded.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(s, status) : s;
    if (U_FAILURE(status)) decomposed = s;
    UnicodeString out;
    for (std::int32_t k = 0; k < decomposed.length();) {
        const UChar32 c = decomposed.char32At(k);
        if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
        k += U16_LENGTH(c);
    }
    out.foldCase();
    return out;
}

} // namespace

const Chars::WordSet& titles() {
    static const Chars::WordSet s({"mr", "mrs", "ms", "dr", "prof", "jr", "sr", "st"});
    return s;
}

// Words that normalize lowers when they are written all in capitals, even if the rest of the text
// is not shouted.
const Chars::WordSet& shouted() {
    static const Chars::WordSet s({"yes",   "no",   "okay",  "hello", "hi",     "hey",    "thanks",
                                   "thank", "sure", "great", "wow",   "oh",     "please", "sorry",
                                   "bye",   "ja",   "nein",  "danke", "bitte",  "hallo",  "tschüss",
                                   "oui",   "non",  "merci", "salut", "bonjour"});
    return s;
}

const Chars::WordSet& formalYou() {
    static const Chars::WordSet s({"sie", "ihr", "ihnen", "ihre", "ihren", "ihrem", "ihrer", "ihres"});
    return s;
}

const Chars::WordSet& englishI() {
    static const Chars::WordSet s(
        {"i", "i'm", "i'll", "i've", "i'd", "i\u2019m", "i\u2019ll", "i\u2019ve", "i\u2019d"}, true);
    return s;
}

// fit lowers a German first word only if it is listed here, since any other capital might be a
// noun's. "sie" and "ihr" are absent because their capital can mark the formal address.
const Chars::WordSet& germanFunctionWords() {
    static const Chars::WordSet s({
        "der",   "die",    "das",   "den",    "dem",   "des",    "ein",   "eine",  "einen",  "einem",
        "einer", "eines",  "ich",   "du",     "er",    "es",     "wir",   "mich",  "mir",    "dich",
        "dir",   "uns",    "euch",  "ihm",    "ihn",   "sich",   "mein",  "meine", "dein",   "deine",
        "sein",  "seine",  "unser", "unsere", "und",   "oder",   "aber",  "denn",  "doch",   "dass",
        "weil",  "wenn",   "als",   "ob",     "auch",  "noch",   "schon", "nur",   "nicht",  "kein",
        "keine", "sehr",   "so",    "dann",   "jetzt", "hier",   "da",    "ja",    "nein",   "bitte",
        "danke", "ist",    "sind",  "bin",    "bist",  "war",    "waren", "hat",   "habe",   "haben",
        "wird",  "werden", "kann",  "können", "muss",  "müssen", "soll",  "will",  "wollen", "mit",
        "von",   "zu",     "für",   "auf",    "in",    "im",     "an",    "am",    "bei",    "nach",
        "aus",   "um",     "über",  "unter",  "vor",   "wie",    "was",   "wer",   "wo",     "warum",
        "gibt",
    });
    return s;
}

// Wider than isSentenceEnd: fit looks at one raw character before the insertion point, and after a
// colon, quote, bracket or line break it leaves the inserted capital alone. A comma is not here,
// so a word after it can be lowered.
const icu::UnicodeString& sentenceEnds() {
    static const UnicodeString s(u".!?\u2026:;\n\r\"\u201C\u201D\u00AB\u00BB()[]");
    return s;
}

const icu::UnicodeString& opensSpan() {
    static const UnicodeString s(u"([{\u201C\u2018\u00AB\u00BF\u00A1");
    return s;
}

// The straight quote and the parenthesis count as openers by themselves. A straight quote may just
// as well close, so startsSentence also requires that no space separates it from the next token.
bool opensSentence(const Tok& token) {
    if (token.isWord) return false;
    static const UnicodeString marks(u"\u00BF\u00A1\u201C\u00AB\u2018\"(");
    return token.text.length() == 1 && marks.indexOf(token.text.charAt(0)) >= 0;
}

// Classes that normally have no capital inside a sentence. Any class not listed falls to the
// default, and apply then leaves the capital alone.
bool isStrayClass(LexicalClass c) {
    switch (c) {
    case LexicalClass::verb:
    case LexicalClass::adverb:
    case LexicalClass::pronoun:
    case LexicalClass::determiner:
    case LexicalClass::preposition:
    case LexicalClass::conjunction:
    case LexicalClass::particle:
        return true;
    default:
        return false;
    }
}

bool isFunctionWord(LexicalClass c) {
    return c != LexicalClass::verb && isStrayClass(c);
}

// True means the token begins a sentence, false that it stands inside one, and none that the
// tokens cannot tell. Callers must keep none apart from false.
std::optional<bool> startsSentence(const std::vector<Tok>& tokens, std::size_t i) {
    // An index past the end has no position, except index 0 of an empty list, where a first word
    // would begin the sentence.
    if (i >= tokens.size()) return i == 0 ? std::optional<bool>(true) : std::nullopt;
    // An opening mark directly before the token inherits the position of the word it opens: step back
    // over such marks (iteratively, however many there are).
    while (true) {
        if (i == 0) return true;
        // A line break before the token begins a sentence whatever stands before it, so this comes
        // ahead of the look at the previous token.
        if (Graphemes::has(tokens[i].space, u'\n')) return true;
        // In: say "Hello, the word steps back to the quote, whose predecessor is the word "say",
        // so the answer is false. With nothing before the quote, the answer would be true.
        if (opensSentence(tokens[i - 1]) && tokens[i].space.isEmpty()) {
            --i;
            continue;
        }
        break;
    }
    const Tok& previous = tokens[i - 1];
    if (previous.isWord) return false;
    if (!isSentenceEnd(previous)) {
        if (isClauseMark(previous)) return false;
        return std::nullopt;
    }
    // An ellipsis may trail off inside a sentence or end it, so the position stays open, whether
    // it is one character or, in the next line, two dots in a row.
    if (isText(previous, u"\u2026")) return std::nullopt;
    if (isText(previous, u".") && i >= 2 && isText(tokens[i - 2], u".")) return std::nullopt;
    if (i == 1) return true;
    const Tok& beforeEnd = tokens[i - 2];
    // A mark that follows another mark, as the second one in "?!", cannot belong to an
    // abbreviation, so it ends the sentence.
    if (!beforeEnd.isWord) return true;
    // In "Dr. Smith" the dot may belong to the abbreviation, so the next word's position is
    // undecided and apply leaves it untouched.
    if (isAbbreviation(beforeEnd)) return std::nullopt;
    return true;
}

bool isAbbreviation(const Tok& token) {
    if (!token.isWord) return false;
    if (WordTables::abbreviations().contains(token.text)) return true;
    // The dots of an address abbreviate nothing. A number's stay undecided: "am 1.5. treffen wir uns"
    // writes a German date, whose last dot ends no sentence.
    return Graphemes::has(token.text, u'.') && !Tokens::isAddress(token);
}

// offset is the index of word within text, not within any longer text around it.
bool keepsCapital(const icu::UnicodeString& word, const icu::UnicodeString& text, std::int32_t offset,
                  std::optional<StyleLanguage> language, const KeepCasing& keepCasing,
                  const NaturalLanguage& nl) {
    // The language may be a guess between English and German: the taggers choose theirs from the text.
    Taggers taggers(nl, text, std::nullopt);
    return keepsCapitalWith(word, offset, language, keepCasing, taggers);
}

bool capitalisesNouns(const icu::UnicodeString& text, const NaturalLanguage& nl) {
    const auto dominant = nl.dominantLanguage(text);
    return dominant && *dominant == "de";
}

// Nothing is skipped at the front, so text that begins with a blank or a quote gives an empty
// word. Only the first code point of each character is tested, but the whole character is taken,
// combining marks included.
icu::UnicodeString firstWord(const icu::UnicodeString& text) {
    std::int32_t end = 0;
    Graphemes::forEachChar(text, [&](std::int32_t start, std::int32_t next) {
        const UChar32 c = text.char32At(start);
        if (!(Chars::isLetter(c) || Chars::isNumber(c) || c == u'\'' || c == u'\u2019' || c == u'-'))
            return false;
        end = next;
        return true;
    });
    return UnicodeString(text, 0, end);
}

// Callers pass the text without its final dot: the question is whether that dot would belong to an
// abbreviation.
bool endsWithAbbreviation(const icu::UnicodeString& text) {
    // A token never spans whitespace, so the last token lies after the last blank, tab or line break
    // that stands on its own (no combining mark after it); only that tail is split.
    auto plainSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    std::int32_t end = text.length();
    while (end > 0 && plainSpace(text.charAt(end - 1)))
        --end;
    std::int32_t from = 0;
    // For "see Dr" the scan stops at index 4, after the blank, and only "Dr" is split. If no blank
    // is found, from stays 0 and the whole text is the tail.
    for (std::int32_t k = end - 1; k > 0; --k) {
        if (plainSpace(text.charAt(k - 1)) && text.charAt(k) < 0x300) {
            from = k;
            break;
        }
    }
    const auto tokens = Tokens::split(UnicodeString(text, from, end - from));
    if (tokens.empty()) return false;
    return isAbbreviation(tokens.back());
}

// Whether a blank may follow ch. After whitespace or an opening bracket or quote, or when ch is
// empty, none is wanted.
bool spaceAfter(const icu::UnicodeString& ch) {
    if (ch.isEmpty()) return false;
    if (Chars::isWhitespace(ch.char32At(0))) return false;
    return !(ch.length() == 1 && opensSpan().indexOf(ch.charAt(0)) >= 0);
}

bool isList(const icu::UnicodeString& text) {
    return text.startsWith(u"1. ") && text.indexOf(u"\n2. ") >= 0;
}

// Whether text has arrived in a field that held before and now holds after. Outer blanks and
// punctuation, case and accents are ignored, so "Café." is found in "the CAFE now".
bool landed(const icu::UnicodeString& text, const icu::UnicodeString& before,
            const icu::UnicodeString& after) {
    std::int32_t start = 0, end = 0;
    bool seen = false;
    Graphemes::forEachChar(text, [&](std::int32_t st, std::int32_t next) {
        const UChar32 c = text.char32At(st);
        if (Chars::isWhitespace(c) || Chars::isPunctuation(c)) return true;
        // start is set once, at the first character that is neither blank nor punctuation, while
        // end moves on with each such character. Punctuation between words therefore stays part of
        // the comparison.
        if (!seen) start = st;
        seen = true;
        end = next;
        return true;
    });
    // Text of nothing but blanks and punctuation leaves nothing to look for and counts as landed,
    // even if the field did not change.
    if (!seen) return true;
    if (Chars::equal(before, after)) return false;
    return folded(after).indexOf(folded(UnicodeString(text, start, end - start))) >= 0;
}

// Takes back sentence breaks at the given offsets, each the index of the word after ". ". In "We
// met. Then left" with a break at 8, the dot at 6 goes and the result is "We met then left",
// unless "Then" must keep its capital.
icu::UnicodeString rejoin(const icu::UnicodeString& text, const SoftBreaks& softBreaks,
                          const KeepCasing& keepCasing, const NaturalLanguage& nl) {
    if (softBreaks.empty()) return text;
    UnicodeString out(text);
    const auto language = Style::language(text, nl);
    // Every question is about the unchanged input, so one pair of taggers (made on first need) serves
    // all breaks.
    Taggers taggers(nl, text, language);
    std::vector<std::int32_t> breaks(softBreaks);
    // Going from the last break to the first keeps the smaller offsets valid in out, because each
    // edit only moves what lies behind it. Duplicates must go: a second pass at the same offset
    // would delete the blank that moved into the dot's place.
    std::sort(breaks.begin(), breaks.end(), std::greater<>());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    for (const std::int32_t b : breaks) {
        // Both b - 2 and b must be valid indices, so offsets below 2 or at the end of the text are
        // skipped.
        if (!(1 < b && b < text.length())) continue;
        if (text.charAt(b - 2) != u'.' || text.charAt(b - 1) != u' ') continue;
        // The last dot of "..." is no sentence end to take back: deleting it would leave "..".
        if (b >= 3 && text.charAt(b - 3) == u'.') continue;
        const UnicodeString word = firstWord(UnicodeString(text, b));
        if (word.isEmpty() || !Chars::firstIsUppercase(word) || Atoms::address(text, b)) continue;
        // The dot in "Dr. Smith" belongs to the word before it and must stay. The text is passed
        // without that dot, as endsWithAbbreviation expects.
        if (endsWithAbbreviation(UnicodeString(text, 0, b - 2))) continue;
        if (keepsCapitalWith(word, b, language, keepCasing, taggers)) continue;
        // The letter is lowered before the dot is removed, since removal moves the letter to b -
        // 1. The whole character with its combining marks is replaced, and its length may change.
        const std::int32_t n = Chars::clusterEnd(out, b) - b;
        out.replace(b, n, Chars::lower(UnicodeString(out, b, n)));
        out.remove(b - 2, 1);
    }
    return out;
}

icu::UnicodeString normalize(const icu::UnicodeString& text, const KeepCasing& keepCasing,
                             const NaturalLanguage& nl) {
    // Runs of two or more blanks or tabs become one blank; line breaks stay.
    UnicodeString collapsed;
    for (std::int32_t k = 0; k < text.length();) {
        std::int32_t run = k;
        while (run < text.length() && isBlankOrTab(text.charAt(run)))
            ++run;
        // A single tab is no run and stays a tab.
        if (run - k >= 2) {
            collapsed.append(u' ');
            k = run;
        } else {
            collapsed.append(text.charAt(k));
            ++k;
        }
    }

    auto tokens = Tokens::split(collapsed);
    std::size_t words = 0;
    bool allUpper = true, anyCased = false;
    for (const Tok& t : tokens) {
        if (!t.isWord) continue;
        ++words;
        if (Chars::upper(t.text) != t.text) allUpper = false;
        if (Chars::lower(t.text) != t.text) anyCased = true;
    }
    // At least three words, all in capitals, and at least one with cased letters: "SEND IT NOW"
    // counts, while "SEND IT" is too short and "1 2 3" has no case to judge by.
    const bool isShouted = words > 2 && allUpper && anyCased;

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Tok& t = tokens[i];
        // One-character words are skipped, so "I" and "A" keep their capital in a shouted text
        // too.
        if (!t.isWord || Chars::clusterCount(t.text) < 2 || Tokens::isAddress(t)) continue;
        const UnicodeString lowered = Chars::lower(t.text);
        // Words with a lower-case letter, and words without cased letters such as "2024", are left
        // alone.
        if (Chars::upper(t.text) != t.text || lowered == t.text) continue;
        // keepCasing protects a word only from the test for a shouted text. A word listed in
        // shouted() is lowered either way.
        if (shouted().contains(lowered) || (isShouted && !keepCasing.contains(t.text))) {
            t.text = lowered;
            if (Tokens::atSentenceStart(tokens, i)) Tokens::capitalize(t);
        }
    }

    const bool hasEnglishI =
        std::any_of(tokens.begin(), tokens.end(), [](const Tok& t) { return englishI().contains(t.text); });
    // The language is determined only if such a word occurs, and only English text is changed: a
    // lone "i" is an ordinary word in other languages.
    if (hasEnglishI && Style::language(Tokens::join(tokens), nl) == StyleLanguage::en) {
        for (Tok& t : tokens)
            if (t.isWord && englishI().contains(t.text)) Tokens::capitalize(t);
    }

    // Opening quotes and brackets are passed over so that the first real word gets the capital,
    // unless keepCasing lists it in its lower-case form.
    std::size_t first = 0;
    while (first < tokens.size() && opensSentence(tokens[first]))
        ++first;
    if (first < tokens.size() && tokens[first].isWord && Graphemes::startsLowercase(tokens[first].text) &&
        !keepCasing.contains(tokens[first].text))
        Tokens::capitalize(tokens[first]);

    return Tokens::join(tokens);
}

void apply(std::vector<Tok>& tokens, Tone tone, std::optional<StyleLanguage> language,
           const KeepCasing& keepCasing, const NaturalLanguage& nl) {
    if (tokens.empty()) return;
    const UnicodeString text = Tokens::join(tokens);
    const StyleLanguage effective = effectiveLanguage(language, text, nl);

    // Each offset counts the spaces and texts before the token, leaving out the first token's own
    // space: "We met" gives 0 and 3. They index the joined text above and stay valid while the
    // loop changes tokens, because the taggers read that text.
    std::vector<std::int32_t> offsets(tokens.size());
    std::int32_t at = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (k > 0) at += tokens[k].space.length();
        offsets[k] = at;
        at += tokens[k].text.length();
    }
    Taggers taggers(nl, text, language);
    taggers.classes();
    taggers.names();

    auto keeps = [&](std::size_t k) {
        return keepsCapitalWith(tokens[k].text, offsets[k], effective, keepCasing, taggers);
    };
    // A word without a class is not stray, so its capital stays.
    auto stray = [&](std::size_t k) {
        const auto cls = taggers.classes().lexicalClass(offsets[k]);
        return cls && isStrayClass(*cls);
    };
    // A capitalised mid-sentence neighbour that is a title, a kept capital or not a stray class makes a
    // run of capitals ("The Lord Of The Rings").
    auto counts = [&](std::size_t k) {
        // Comparing with false excludes undecided positions as well as sentence starts. A capital
        // at a sentence start says nothing about a run of capitals.
        return tokens[k].isWord && Chars::firstIsUppercase(tokens[k].text) &&
               startsSentence(tokens, k) == false;
    };
    auto anchors = [&](std::size_t k) { return titles().contains(tokens[k].text) || keeps(k) || !stray(k); };
    // One anchoring neighbour on either side is enough. In "The Lord Of The Rings", with "Lord"
    // and "Rings" tagged as nouns, "Of" is held by "Lord" and the second "The" by "Rings". The
    // left neighbour is seen as this loop left it, so one already lowered no longer counts.
    auto inRun = [&](std::size_t j) {
        if (j > 0 && counts(j - 1) && anchors(j - 1)) return true;
        if (j + 1 < tokens.size() && counts(j + 1)) return anchors(j + 1);
        return false;
    };

    for (std::size_t j = 0; j < tokens.size(); ++j) {
        Tok& token = tokens[j];
        if (!token.isWord) continue;
        const auto starts = startsSentence(tokens, j);
        // An undecided position is left as written, since either change could be wrong.
        if (!starts || Tokens::isAddress(token)) continue;
        if (*starts && tone != Tone::veryCasual) {
            // The first token is left as it came, and a word with inner capitals or digits is not
            // plain lower case, so its form stays.
            if (j > 0 && plainLowercase(token.text)) Tokens::capitalize(token);
            continue;
        }
        if (!Chars::firstIsUppercase(token.text)) continue;
        if (*starts) {
            if (Style::keepsCapital(token.text, keepCasing)) continue;
            // In the very casual tone sentence starts lose their capital. "May" and "March" are
            // also everyday English words, so the month table does not protect them here, though
            // the name tagger still can.
            const UnicodeString lowered = Chars::key(token.text);
            if (isWeekday(token.text) || (isMonth(token.text) && lowered != u"may" && lowered != u"march"))
                continue;
            if (isName(taggers.names().nameType(offsets[j]))) continue;
            token.text = Graphemes::lowerFirst(token.text);
            continue;
        }
        // From here the token is capitalised inside a sentence. It is lowered only if it is no
        // title, has no reason to keep its capital, belongs to a stray class and is not part of a
        // run of capitals.
        if (titles().contains(token.text)) continue;
        if (keeps(j)) continue;
        if (!stray(j)) continue;
        if (inRun(j)) continue;
        token.text = Graphemes::lowerFirst(token.text);
    }
}

icu::UnicodeString fit(const icu::UnicodeString& text, const icu::UnicodeString& before,
                       const icu::UnicodeString& after, const KeepCasing& keepCasing,
                       const NaturalLanguage& nl) {
    UnicodeString out(text);
    const UnicodeString trimmed = trimTrailingBlanks(before);
    // With nothing but blanks before it, the text begins the field and keeps its capital.
    if (!trimmed.isEmpty()) {
        const UnicodeString last = Graphemes::lastChar(trimmed);
        const bool endsSentence = last.length() == 1 && sentenceEnds().indexOf(last.charAt(0)) >= 0;
        if (!endsSentence) {
            auto tokens = Tokens::split(text);
            if (!tokens.empty() && tokens[0].isWord && Chars::firstIsUppercase(tokens[0].text) &&
                !Tokens::isAddress(tokens[0])) {
                // Only the inserted text is examined for its language, not its surroundings.
                const StyleLanguage language = effectiveLanguage(std::nullopt, text, nl);
                Tok& word = tokens[0];
                if (language == StyleLanguage::de) {
                    if (germanFunctionWords().contains(word.text) && !keepCasing.contains(word.text))
                        word.text = Graphemes::lowerFirst(word.text);
                } else if (!Casing::keepsCapital(word.text, text, word.space.length(), language, keepCasing,
                                                 nl)) {
                    word.text = Graphemes::lowerFirst(word.text);
                }
                out = Tokens::join(tokens);
            }
        }
    }

    std::int32_t k = 0;
    while (k < after.length() && isBlankOrTab(after.charAt(k)))
        ++k;
    // A lower-case letter after the insertion point means the sentence goes on, so a single final
    // dot is dropped. The dots of an ellipsis and the dot of an abbreviation stay.
    if (k < after.length() && Chars::isLowercase(after, k, Chars::clusterEnd(after, k))) {
        if (out.endsWith(u".") && !out.endsWith(u"..") &&
            !endsWithAbbreviation(UnicodeString(out, 0, out.length() - 1)))
            out.truncate(out.length() - 1);
    }
    return out;
}

} // namespace sorvane::text::Casing
