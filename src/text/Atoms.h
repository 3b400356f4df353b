#pragma once
// Atoms: web addresses, e-mail addresses, file paths and numbers. Every rule may move, drop or replace
// an atom as a whole, but none changes anything inside one: no capital set or lowered, no part matched
// by the user's dictionary, no comma of "3,50" read as punctuation. Both tokenizers (the style tokens and
// the rules' words) recognise atoms here, so every step sees the same atoms.

#include "text/Chars.h"

#include <cstdint>
#include <optional>
#include <unicode/unistr.h>

namespace sorvane::text::Atoms {

enum class Kind { webAddress, emailAddress, filePath };

struct Address {
    std::int32_t end = 0; // the index after the address's last character
    Kind kind = Kind::webAddress;
};

// The web address ("https://example.com/docs?id=5", "www.example.com", "example.com/docs"), e-mail
// address ("info.email@example.com") or file path ("/etc/hosts", "~/notes.txt", "./run", "src/main.cpp")
// that begins at pos, or none. Only where a word may begin: the character before pos is no letter or
// number. Punctuation that ends a sentence or clause right after it ("example.com.", "(see /tmp)") is
// not part of it.
std::optional<Address> address(const icu::UnicodeString& text, std::int32_t pos);

// Whether the whole of word is one web address, e-mail address or file path.
bool isAddress(const icu::UnicodeString& word);

// The length of the separator at pos that joins the digit before it to the digits after it within one
// number, or 0: a decimal point or comma and a thousands separator ("3.5", "3,50", "1,000", "1.000",
// "1'000", "1 000" with a no-break or thin space before exactly three digits), the colon of a time
// ("5:30") and the slash or hyphen of a date or fraction ("12/05/2024", "2024-05-12", "1/2"). A comma
// followed by a blank is punctuation: "1, 2" stays two numbers.
std::int32_t digitJoin(const icu::UnicodeString& text, std::int32_t pos);

// The end of the word that begins at pos: Chars::wordEnd with the tokenizer's own joiners, carried on
// across every separator that joins the digits of a number.
template <typename Joins>
std::int32_t wordEnd(const icu::UnicodeString& text, std::int32_t pos, Joins&& joins) {
    std::int32_t end = Chars::wordEnd(text, pos, joins);
    while (end < text.length()) {
        const std::int32_t separator = digitJoin(text, end);
        if (separator == 0) break;
        end = Chars::wordEnd(text, end + separator, joins);
    }
    return end;
}

} // namespace sorvane::text::Atoms
