#pragma once
// The facts of this machine that the feedback mail names: the distribution's PRETTY_NAME (from
// os-release) and the machine's product name (from the firmware tables).

#include <filesystem>
#include <optional>
#include <string>

namespace sorvane::platform::MachineFacts {

// PRETTY_NAME of the first readable os-release file ("/etc/os-release", then "/usr/lib/os-release").
std::optional<std::string> osPrettyName(const std::filesystem::path& root = "/");
// The firmware's product name ("/sys/class/dmi/id/product_name"), trimmed; none when absent or blank.
std::optional<std::string> productName(const std::filesystem::path& root = "/");

} // namespace sorvane::platform::MachineFacts
