#include "core/rules/EditedRegion.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unicode/brkiter.h>

namespace sorvane::core {

namespace {

// The anchor stretches [from, best) and [end, to) of at most anchorLength units each, shrunk to whole
// characters: an anchor that began or ended inside a surrogate pair (or between an emoji and its
// modifier) would never be found in the field again. When not even one whole character fits, the anchor
// takes the whole character instead of becoming empty (an empty anchor stands for the field's edge).
struct Cuts {
    std::int32_t from;
    std::int32_t to;
};

Cuts characterCuts(const icu::UnicodeString& field, std::int32_t from, std::int32_t best, std::int32_t end,
                   std::int32_t to) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const auto insidePair = [&](std::int32_t i) {
        return i > 0 && i < field.length() && U16_IS_TRAIL(field.charAt(i)) &&
               U16_IS_LEAD(field.charAt(i - 1));
    };
    // Whole code points at least (ICU would move an offset inside a surrogate pair to the pair's start).
    if (insidePair(from)) ++from;
    if (insidePair(to)) --to;
    if (U_FAILURE(status) || !it) return {from, to};
    it->setText(field);
    if (from > 0 && !it->isBoundary(from)) {
        const std::int32_t shorter = it->following(from);
        from = shorter < best ? shorter : it->preceding(from);
    }
    if (to < field.length() && !it->isBoundary(to)) {
        const std::int32_t shorter = it->preceding(to);
        to = shorter > end ? shorter : it->following(to);
    }
    return {from, to};
}

} // namespace

std::optional<EditedRegion> EditedRegion::anchors(const icu::UnicodeString& field,
                                                  const icu::UnicodeString& inserted, std::int32_t caret) {
    if (inserted.isEmpty()) return std::nullopt;
    std::int32_t best = -1;
    long long bestDistance = 0;
    for (std::int32_t found = field.indexOf(inserted); found >= 0;
         found = field.indexOf(inserted, found + 1)) {
        const long long d = std::llabs(static_cast<long long>(found) + inserted.length() - caret);
        if (best < 0 || d < bestDistance) {
            best = found;
            bestDistance = d;
        }
        if (found + 1 >= field.length()) break;
    }
    if (best < 0) return std::nullopt;
    const std::int32_t end = best + inserted.length();
    const auto cuts = characterCuts(field, std::max(0, best - anchorLength), best, end,
                                    std::min(field.length(), end + anchorLength));
    EditedRegion region;
    region.before = icu::UnicodeString(field, cuts.from, best - cuts.from);
    region.after = icu::UnicodeString(field, end, cuts.to - end);
    return region;
}

std::optional<icu::UnicodeString> EditedRegion::region(const icu::UnicodeString& field) const {
    std::int32_t start = 0;
    if (!before.isEmpty()) {
        const std::int32_t found = field.indexOf(before);
        if (found < 0) return std::nullopt;
        start = found + before.length();
    }
    std::int32_t end = field.length();
    if (!after.isEmpty()) {
        const std::int32_t found = field.indexOf(after, start);
        if (found < 0) return std::nullopt;
        end = found;
    }
    return icu::UnicodeString(field, start, end - start);
}

} // namespace sorvane::core
