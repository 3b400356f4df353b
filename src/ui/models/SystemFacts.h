#pragma once
// The facts of this machine that the feedback mail names: the distribution's PRETTY_NAME (from
// os-release) and the machine's product name (from the firmware tables), and the mail link made from them.

#include "core/about/FeedbackMail.h"

#include <QUrl>
#include <filesystem>
#include <optional>
#include <string>

namespace sorvane::ui::SystemFacts {

// PRETTY_NAME of the first readable os-release file ("/etc/os-release", then "/usr/lib/os-release").
std::optional<std::string> osPrettyName(const std::filesystem::path& root = "/");
// The firmware's product name ("/sys/class/dmi/id/product_name"), trimmed; none when absent or blank.
std::optional<std::string> productName(const std::filesystem::path& root = "/");
// The "Send Feedback" link for this application on this machine.
QUrl feedbackUrl(const std::string& version, const std::string& build);

} // namespace sorvane::ui::SystemFacts
