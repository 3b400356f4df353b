#pragma once
// Finds the inserted text of a field again after the user edited it: the text just before and just
// after the insertion serve as anchors, and whatever stands between them later is the edited text.

#include <cstdint>
#include <optional>
#include <unicode/unistr.h>

namespace sorvane::core {

struct EditedRegion {
    // Anchors hold whole characters (grapheme clusters), so each may be a little shorter than 24 units.
    icu::UnicodeString before; // up to 24 UTF-16 units of the field just before the inserted text
    icu::UnicodeString after;  // up to 24 UTF-16 units just after it

    static constexpr std::int32_t anchorLength = 24;

    // The anchors around the occurrence of inserted in field whose end is nearest to the caret (UTF-16
    // offset); none when inserted is empty or not in the field.
    static std::optional<EditedRegion> anchors(const icu::UnicodeString& field,
                                               const icu::UnicodeString& inserted, std::int32_t caret);
    // The text now between the anchors, or none when an anchor is gone.
    std::optional<icu::UnicodeString> region(const icu::UnicodeString& field) const;

    bool operator==(const EditedRegion&) const = default;
};

} // namespace sorvane::core
