/*
 * Converts an edition to its name and reads it back, with standard as the fallback.
 */
#include "core/about/Edition.h"

#include <nlohmann/json.hpp>

namespace sorvane::core {

std::string_view Editions::rawValue(Edition edition) {
    return edition == Edition::offline ? "offline" : "standard";
}

Edition Editions::fromInfo(const nlohmann::json* info) {
    if (!info || !info->is_object()) return Edition::standard;
    const auto it = info->find("SorvaneEdition");
    if (it == info->end() || !it->is_string()) return Edition::standard;
    // get_ref needs the string check above. Case counts: "Offline" gives standard.
    return it->get_ref<const std::string&>() == "offline" ? Edition::offline : Edition::standard;
}

} // namespace sorvane::core
