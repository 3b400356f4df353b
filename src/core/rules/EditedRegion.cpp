#include "core/rules/EditedRegion.h"

#include <algorithm>
#include <cstdlib>

namespace sorvane::core {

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
    const std::int32_t beforeStart = std::max(0, best - anchorLength);
    EditedRegion region;
    region.before = icu::UnicodeString(field, beforeStart, best - beforeStart);
    region.after = icu::UnicodeString(field, end, std::min(anchorLength, field.length() - end));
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
