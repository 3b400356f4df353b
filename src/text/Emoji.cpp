/*
 * Spoken emoji names are found by joining runs of tokens into a key and looking it up in a
 * per-language table that is built on first use and then kept. apply works through a whole list:
 * it picks the table, asks match at its read position and compacts the result into the same
 * vector. replace makes a single replacement in a range the caller already has. Both carry the
 * same rules for the blank, the comma and the final full stop, so a change to one must be made in
 * the other. Look-ups succeed only while table names and spoken names share one form: lower case,
 * composed, single blanks.
 */
#include "text/Emoji.h"

#include "text/internal/Graphemes.h"

#include <algorithm>
#include <utility>

namespace sorvane::text::Emoji {

namespace {

using icu::UnicodeString;

// Code points spelled out so that the variation selectors of ❤️ and ☀️ cannot get lost.
const char* const heart = "\u2764\uFE0F";
// The language tables refer to these constants instead of repeating the escapes, so changing one
// changes the emoji in each language that lists it.
const char* const thumbsUp = "\U0001F44D";
const char* const thumbsDown = "\U0001F44E";
const char* const slightSmile = "\U0001F642";
const char* const smilingEyes = "\U0001F60A";
const char* const tearsOfJoy = "\U0001F602";
const char* const wink = "\U0001F609";
const char* const crying = "\U0001F622";
const char* const sobbing = "\U0001F62D";
const char* const partyPopper = "\U0001F389";
const char* const fire = "\U0001F525";
const char* const rocket = "\U0001F680";
const char* const clapping = "\U0001F44F";
const char* const foldedHands = "\U0001F64F";
const char* const checkMark = "\u2705";
const char* const eyes = "\U0001F440";
const char* const thinking = "\U0001F914";
const char* const okHand = "\U0001F44C";
const char* const waving = "\U0001F44B";
const char* const sunglasses = "\U0001F60E";
const char* const star = "\u2B50";
const char* const hundred = "\U0001F4AF";
const char* const muscle = "\U0001F4AA";
const char* const coffee = "\u2615";
const char* const beer = "\U0001F37A";
const char* const cake = "\U0001F382";
const char* const sun = "\u2600\uFE0F";
const char* const kiss = "\U0001F618";
const char* const heartEyes = "\U0001F60D";
const char* const angry = "\U0001F620";
const char* const shrug = "\U0001F937";
const char* const facepalm = "\U0001F926";
const char* const sweatSmile = "\U0001F605";
const char* const skull = "\U0001F480";
const char* const grinning = "\U0001F600";
const char* const scream = "\U0001F631";
const char* const sleeping = "\U0001F634";

// Names are composed here but not lower-cased, while match looks up lower-cased text. An entry
// written with a capital would therefore never be found, and neither would one with two blanks in
// a row.
Table build(std::initializer_list<std::pair<const char*, const char*>> entries) {
    Table table;
    for (const auto& [name, emoji] : entries)
        table.emplace(Chars::nfc(Chars::u(name)), Chars::u(emoji));
    return table;
}

// Several names may share one emoji. The constants' names are no guide to the spoken ones: "sad"
// gives the constant crying, while "crying" gives sobbing.
const Table& english() {
    static const Table t = build({
        {"heart", heart},
        {"red heart", heart},
        {"thumbs up", thumbsUp},
        {"thumbs down", thumbsDown},
        {"smiley", slightSmile},
        {"smiley face", slightSmile},
        {"smile", slightSmile},
        {"smiling", smilingEyes},
        {"laughing", tearsOfJoy},
        {"crying laughing", tearsOfJoy},
        {"wink", wink},
        {"winking", wink},
        {"sad", crying},
        {"crying", sobbing},
        {"party", partyPopper},
        {"party popper", partyPopper},
        {"fire", fire},
        {"rocket", rocket},
        {"clapping", clapping},
        {"clap", clapping},
        {"praying", foldedHands},
        {"folded hands", foldedHands},
        {"check mark", checkMark},
        {"eyes", eyes},
        {"thinking", thinking},
        {"ok hand", okHand},
        {"waving", waving},
        {"wave", waving},
        {"sunglasses", sunglasses},
        {"cool", sunglasses},
        {"star", star},
        {"hundred", hundred},
        {"100", hundred},
        {"muscle", muscle},
        {"coffee", coffee},
        {"beer", beer},
        {"cake", cake},
        {"sun", sun},
        {"kiss", kiss},
        {"heart eyes", heartEyes},
        {"angry", angry},
        {"shrug", shrug},
        {"facepalm", facepalm},
        {"sweat smile", sweatSmile},
        {"skull", skull},
        {"grinning", grinning},
        {"scream", scream},
        {"sleeping", sleeping},
    });
    return t;
}

// A name here serves both spoken forms, "Herz Emoji" as two words and "Herz-Emoji" as one, because
// match strips the suffix before the look-up. Entries must not contain "emoji" themselves.
const Table& german() {
    static const Table t = build({
        {"herz", heart},
        {"daumen hoch", thumbsUp},
        {"daumen runter", thumbsDown},
        {"smiley", slightSmile},
        {"lächeln", slightSmile},
        {"lachen", tearsOfJoy},
        {"lach", tearsOfJoy},
        {"zwinker", wink},
        {"zwinkern", wink},
        {"traurig", crying},
        {"weinen", sobbing},
        {"party", partyPopper},
        {"feuer", fire},
        {"rakete", rocket},
        {"klatschen", clapping},
        {"beten", foldedHands},
        {"häkchen", checkMark},
        {"augen", eyes},
        {"nachdenken", thinking},
        {"denken", thinking},
        {"winken", waving},
        {"sonnenbrille", sunglasses},
        {"stern", star},
        {"hundert", hundred},
        {"bizeps", muscle},
        {"kaffee", coffee},
        {"bier", beer},
        {"kuchen", cake},
        {"sonne", sun},
        {"kuss", kiss},
        {"herzaugen", heartEyes},
        {"wütend", angry},
        {"schulterzucken", shrug},
        {"totenkopf", skull},
        {"schlafen", sleeping},
    });
    return t;
}

// Composition does not turn "œ" into "oe", so a name that should be found in both spellings needs
// an entry for each, as with "cœur" and "coeur".
const Table& french() {
    static const Table t = build({
        {"cœur", heart},
        {"coeur", heart},
        {"pouce levé", thumbsUp},
        {"pouce en l'air", thumbsUp},
        {"pouce baissé", thumbsDown},
        {"smiley", slightSmile},
        {"sourire", slightSmile},
        {"rire", tearsOfJoy},
        {"mdr", tearsOfJoy},
        {"clin d'œil", wink},
        {"clin d'oeil", wink},
        {"triste", crying},
        {"pleurs", sobbing},
        {"fête", partyPopper},
        {"feu", fire},
        {"fusée", rocket},
        {"applaudissements", clapping},
        {"mains jointes", foldedHands},
        {"coche", checkMark},
        {"yeux", eyes},
        {"réflexion", thinking},
        {"salut", waving},
        {"lunettes de soleil", sunglasses},
        {"étoile", star},
        {"cent", hundred},
        {"muscle", muscle},
        {"café", coffee},
        {"bière", beer},
        {"gâteau", cake},
        {"soleil", sun},
        {"bisou", kiss},
        {"yeux en cœur", heartEyes},
        {"en colère", angry},
        {"haussement d'épaules", shrug},
        {"crâne", skull},
    });
    return t;
}

const UnicodeString& emojiWord() {
    static const UnicodeString w(u"emoji");
    return w;
}

// Whether text is at least minLength units long and ends with "i" or "I" (every spelling of "emoji"
// does), a quick filter before the case mapping.
bool endsWithI(const UnicodeString& text, std::int32_t minLength) {
    // Also guards the charAt below: with a minLength of at least 1, an empty text returns here and
    // the index length - 1 is never negative.
    if (text.length() < minLength) return false;
    const char16_t last = text.charAt(text.length() - 1);
    return last == u'i' || last == u'I';
}

// Whether the token says "emoji", in any case.
bool isEmojiWord(const Tok& token) {
    // The tests run from cheap to costly, so the case mapping is reached only by five-unit texts
    // that end in "i" or "I".
    return endsWithI(token.text, 5) && token.text.length() == 5 && Chars::key(token.text) == emojiWord();
}

// The lower-cased, composed texts of tokens [from, from + n) joined with single blanks, or none when
// one of them is missing or not a word.
std::optional<UnicodeString> name(const std::vector<Tok>& tokens, std::size_t from, std::size_t n) {
    // Callers try lengths that may run past the end of the list, so this is an ordinary outcome
    // that makes them go on to a shorter name.
    if (from + n > tokens.size()) return std::nullopt;
    UnicodeString out;
    for (std::size_t k = from; k < from + n; ++k) {
        if (!tokens[k].isWord) return std::nullopt;
        // The blank is put in whatever space the token really carries, because the table names
        // have single blanks. Without it "thumbs" and "up" would give "thumbsup" and miss the
        // entry.
        if (k > from) out.append(u' ');
        out.append(Chars::key(tokens[k].text));
    }
    return out;
}

} // namespace

const Table& table(StyleLanguage language) {
    switch (language) {
    case StyleLanguage::en:
        return english();
    case StyleLanguage::de:
        return german();
    case StyleLanguage::fr:
        return french();
    }
    // Reached only by a value outside the three enumerators, which gets the English names.
    return english();
}

std::size_t longestName(const Table& table) {
    // Starting at 1 makes match try one-word names even with an empty table. Words are counted as
    // blanks plus one: "lunettes de soleil" has two blanks and counts as 3.
    std::size_t longest = 1;
    for (const auto& [name, emoji] : table) {
        std::size_t words = 1;
        for (std::int32_t k = 0; k < name.length(); ++k)
            if (name.charAt(k) == u' ') ++words;
        longest = std::max(longest, words);
    }
    return longest;
}

std::optional<Match> match(const std::vector<Tok>& tokens, std::size_t i, const Table& table,
                           std::size_t longest, StyleLanguage language) {
    if (i >= tokens.size()) return std::nullopt;
    // The suffix "-emoji" has six units, so seven is the shortest word that leaves a name in front
    // of it. The filter spares other words the case mapping.
    if (language == StyleLanguage::de && tokens[i].isWord && endsWithI(tokens[i].text, 7)) {
        // "Herz-Emoji" is one word: the name is everything before "-emoji".
        const UnicodeString word = Chars::key(tokens[i].text);
        if (word.length() > 6 && word.endsWith(u"-emoji")) {
            // "Herz-Emoji" becomes "herz-emoji" with 10 units; the first 10 - 6 = 4 give "herz".
            // An unknown name does not end the search: the token may still begin a name whose
            // "emoji" is a separate word, which the last loop checks.
            if (auto it = table.find(UnicodeString(word, 0, word.length() - 6)); it != table.end())
                return Match{i, i + 1, it->second};
        }
    }
    // French turns the order round, so the match begins at "emoji" itself and the loop for the
    // other languages is never reached.
    if (language == StyleLanguage::fr) {
        if (!isEmojiWord(tokens[i])) return std::nullopt;
        // Longest first matters here: in "emoji yeux en cœur" three words give heartEyes and the
        // range [i, i + 4). Starting with one word would find "yeux", insert eyes and leave "en
        // cœur" behind.
        for (std::size_t n = longest; n >= 1; --n) {
            const auto spoken = name(tokens, i + 1, n);
            // A missing or non-word token spoils only this length; a shorter run may end before
            // it. For "emoji feu." the runs of three and two words fail and "feu" alone is found.
            if (!spoken) continue;
            if (auto it = table.find(*spoken); it != table.end()) return Match{i, i + 1 + n, it->second};
        }
        return std::nullopt;
    }
    // n is the distance from i to the word "emoji", so only a name that fills the whole gap
    // counts. In "red heart emoji" the match is made at "red" with n = 2, before "heart" is ever
    // looked at as a start.
    for (std::size_t n = longest; n >= 1; --n) {
        // The cheap test first: most positions have no "emoji" after them.
        if (i + n >= tokens.size() || !isEmojiWord(tokens[i + n])) continue;
        const auto spoken = name(tokens, i, n);
        if (!spoken) continue;
        if (auto it = table.find(*spoken); it != table.end()) return Match{i, i + n + 1, it->second};
    }
    return std::nullopt;
}

void replace(std::vector<Tok>& tokens, std::size_t start, std::size_t end, const icu::UnicodeString& emoji) {
    // Read before the list is changed, while start - 1 still indexes the token in front of the
    // range.
    const bool commaBefore = start > 0 && !tokens[start - 1].isWord && tokens[start - 1].text == u",";
    // Only a full stop that is the very last token is taken into the range; one with more text
    // after it still separates sentences and stays.
    if (end + 1 == tokens.size() && !tokens[end].isWord && tokens[end].text == u".") ++end;
    Tok token;
    token.text = emoji;
    token.isWord = false;
    if (start == 0) {
        token.space = UnicodeString();
    } else if (commaBefore) {
        token.space = UnicodeString(u" ");
    } else {
        // The emoji takes over the space of the first token it replaces, which has to be copied
        // before the erase below destroys that token.
        token.space = tokens[start].space;
    }
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                 tokens.begin() + static_cast<std::ptrdiff_t>(end));
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(start), std::move(token));
    // The comma goes last: removing it earlier would shift the list and make start point one token
    // too far.
    if (commaBefore) tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(start - 1));
}

// Compacts the list in one pass instead of shifting it per replacement. The write position never passes
// the read position (a match consumes at least as many tokens as it writes), so the tokens a match reads
// (from i on) are still the original ones, and the token before the range that `replace` would look at
// is the last one written: the result equals replacing match by match.
void apply(std::vector<Tok>& tokens, StyleLanguage language) {
    const Table& names = table(language);
    // Counted once for all calls, since the tables never change. The entries are indexed by the
    // enumerator's integer value, so their order must follow StyleLanguage; a new language needs
    // an entry here as well as a table.
    static const std::size_t longest[] = {longestName(table(StyleLanguage::en)),
                                          longestName(table(StyleLanguage::de)),
                                          longestName(table(StyleLanguage::fr))};
    const std::size_t w = longest[static_cast<int>(language)];
    std::size_t write = 0;
    std::size_t i = 0;
    while (i < tokens.size()) {
        // For the tokens Great, job, a comma, thumbs, up, emoji and a full stop, the first three
        // are kept and write is 3. The match at 3 is [3, 6), the full stop makes end 7, the comma
        // takes write back to 2, and the emoji lands there, leaving three tokens.
        const auto found = match(tokens, i, names, w, language);
        if (!found) {
            // Until the first replacement both positions are equal, and the test avoids moving a
            // token onto itself, which could empty its text.
            if (write != i) tokens[write] = std::move(tokens[i]);
            ++write;
            ++i;
            continue;
        }
        std::size_t end = found->end;
        // The size is still that of the original list here, because nothing is erased until the
        // loop is over, so this finds the true last token.
        if (end + 1 == tokens.size() && !tokens[end].isWord && tokens[end].text == u".") ++end;
        const bool commaBefore = write > 0 && !tokens[write - 1].isWord && tokens[write - 1].text == u",";
        Tok emoji;
        emoji.text = found->emoji;
        emoji.isWord = false;
        if (write == 0)
            emoji.space = UnicodeString();
        else if (commaBefore)
            emoji.space = UnicodeString(u" ");
        else
            emoji.space = tokens[found->start].space;
        // Stepping back lets the emoji overwrite the comma already written. This comes after the
        // space is chosen, as that choice depends on write before the step.
        if (commaBefore) --write;
        tokens[write++] = std::move(emoji);
        i = end;
    }
    // What lies behind write is left over from the compaction, either moved from or already
    // replaced. Without a match write equals the size and nothing is erased.
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(write), tokens.end());
}

} // namespace sorvane::text::Emoji
