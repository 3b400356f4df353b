#pragma once
// Helpers for tests of the text library: UTF-8 in and out, readable failure messages.

#include "text/Tokens.h"

#include <ostream>
#include <string>
#include <unicode/unistr.h>
#include <vector>

U_NAMESPACE_BEGIN
inline void PrintTo(const UnicodeString& s, std::ostream* os) {
    std::string out;
    s.toUTF8String(out);
    *os << '"' << out << '"';
}
U_NAMESPACE_END

namespace sorvane::text {
inline void PrintTo(const Tok& t, std::ostream* os) {
    std::string text, space;
    t.text.toUTF8String(text);
    t.space.toUTF8String(space);
    *os << "{\"" << text << "\", " << (t.isWord ? "word" : "other") << ", space \"" << space << "\"}";
}
} // namespace sorvane::text

namespace sorvane::testing {

inline icu::UnicodeString U(const std::string& utf8) {
    return icu::UnicodeString::fromUTF8(utf8);
}

inline std::string S(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

inline sorvane::text::Tok word(const std::string& text, const std::string& space = "") {
    return {U(text), true, U(space)};
}
inline sorvane::text::Tok other(const std::string& text, const std::string& space = "") {
    return {U(text), false, U(space)};
}

} // namespace sorvane::testing

#include "text/TokenBuffer.h"

namespace sorvane::testing {

// Runs a pass on the split of text both as a plain token list and as a gap buffer, checks that both
// give the same tokens, and gives the joined result.
template <class Pass>
std::string runPass(const std::string& text, Pass pass) {
    sorvane::text::TokenList list = sorvane::text::Tokens::split(U(text));
    sorvane::text::TokenBuffer buffer(list);
    pass(list);
    pass(buffer);
    const sorvane::text::TokenList fromBuffer = buffer.take();
    if (!(fromBuffer == list))
        return "<token list and buffer disagree: " + S(sorvane::text::Tokens::join(list)) + ">";
    return S(sorvane::text::Tokens::join(list));
}

} // namespace sorvane::testing
