/*
 * Gives each application category its raw text value and its title, and finds the category for a
 * raw value.
 */
#include "core/settings/AppCategory.h"

namespace sorvane::core {

std::string_view AppCategories::rawValue(AppCategory category) {
    switch (category) {
    case AppCategory::personal:
        return "personal";
    case AppCategory::work:
        return "work";
    case AppCategory::email:
        return "email";
    case AppCategory::other:
        return "other";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "other";
}

// Searches through rawValue, so both directions agree. The comparison is exact: "Work" gives none.
std::optional<AppCategory> AppCategories::fromRawValue(std::string_view raw) {
    for (const auto category : allCases)
        if (rawValue(category) == raw) return category;
    return std::nullopt;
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
    return "Other";
}

} // namespace sorvane::core
