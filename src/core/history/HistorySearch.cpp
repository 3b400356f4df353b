#include "core/history/HistorySearch.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace sorvane::core {

namespace {

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether ASCII text contains a lower-case ASCII needle, ignoring the case of the text.
bool containsIgnoringAsciiCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return false;
    const std::size_t last = text.size() - needle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (lowerAscii(text[i]) != needle[0]) continue;
        std::size_t k = 1;
        while (k < needle.size() && lowerAscii(text[i + k]) == needle[k])
            ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

HistorySearch::HistorySearch(std::string_view query, const icu::Locale& locale) {
    const std::string_view language = locale.getLanguage();
    const bool turkic = language == "tr" || language == "az";
    foldOptions_ = turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    folded_ = fold(trimmedSpacesAndTabs(query));
    // Outside Turkish and Azeri, ASCII folds to ASCII by lower-casing: the fast path for ASCII texts.
    if (!turkic) {
        std::string utf8;
        folded_.toUTF8String(utf8);
        if (isAscii(utf8)) asciiQuery_ = utf8;
    }
}

icu::UnicodeString HistorySearch::fold(std::string_view text) const {
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(text).foldCase(foldOptions_);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return folded;
    icu::UnicodeString normalized = nfc->normalize(folded, status);
    return U_SUCCESS(status) ? normalized : folded;
}

bool HistorySearch::matches(std::string_view text) const {
    if (matchesEverything()) return true;
    if (foldOptions_ == U_FOLD_CASE_DEFAULT && isAscii(text)) {
        // An ASCII text folds to ASCII, so it cannot hold a query that folds to anything else.
        return !asciiQuery_.empty() && containsIgnoringAsciiCase(text, asciiQuery_);
    }
    return fold(text).indexOf(folded_) >= 0;
}

bool HistorySearch::narrows(const HistorySearch& earlier) const {
    return foldOptions_ == earlier.foldOptions_ &&
           (earlier.folded_.isEmpty() || folded_.indexOf(earlier.folded_) >= 0);
}

} // namespace sorvane::core
