#pragma once
// The kinds of application a transcript can be going into; each has its own tone.

#include <array>
#include <optional>
#include <string_view>

namespace sorvane::core {

enum class AppCategory { personal, work, email, other };

namespace AppCategories {
inline constexpr std::array<AppCategory, 4> allCases = {AppCategory::personal, AppCategory::work,
                                                        AppCategory::email, AppCategory::other};
// "personal", "work", "email", "other".
std::string_view rawValue(AppCategory category);
// The category with this raw value, or none.
std::optional<AppCategory> fromRawValue(std::string_view raw);
// "Personal messages", "Work messages", "Email", "Other".
std::string_view title(AppCategory category);
} // namespace AppCategories

} // namespace sorvane::core
