/*
 * Converts app categories to raw strings and back through one shared table, and to display titles
 * through a separate switch.
 */
#include "core/settings/AppCategory.h"

#include "text/EnumNames.h"

namespace sorvane::core {

namespace {

// A new category needs a row here and a larger count, as well as a title below.
constexpr EnumNames<AppCategory, 4> names{{{{AppCategory::personal, "personal"},
                                           {AppCategory::work, "work"},
                                           {AppCategory::email, "email"},
                                           {AppCategory::other, "other"}}}};

} // namespace

std::string_view AppCategories::rawValue(AppCategory category) {
    return names.rawValue(category);
}

std::optional<AppCategory> AppCategories::fromRawValue(std::string_view raw) {
    return names.fromRawValue(raw);
}

std::string_view AppCategories::title(AppCategory category) {
    switch (category) {
    case AppCategory::personal:
        return "Personal messages";
    case AppCategory::work:
        return "Work messages";
    case AppCategory::email:
        return "Email";
    case AppCategory::other:
        return "Other";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Other";
}

} // namespace sorvane::core
