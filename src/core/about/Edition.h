#pragma once
// Which build of the application this is. The offline edition ships the speech model inside the
// application and never updates itself.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace sorvane::core {

enum class Edition { standard, offline };

namespace Editions {
// "standard", "offline".
std::string_view rawValue(Edition edition);
// From the application's information dictionary: offline only when "SorvaneEdition" holds exactly the
// string "offline"; a missing dictionary or key, another type or any other string give standard.
Edition fromInfo(const nlohmann::json* info);
} // namespace Editions

} // namespace sorvane::core
