#include "platform/desktop/MachineFacts.h"

#include "core/about/FeedbackMail.h"
#include "core/base/DataFiles.h"

#include <fstream>
#include <sstream>

namespace sorvane::platform::MachineFacts {

namespace {

// A small system file's text; none when it cannot be read (larger files are not what we look for).
std::optional<std::string> read(const std::filesystem::path& file) {
    try {
        return core::DataFiles::read(file, 65536);
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> osPrettyName(const std::filesystem::path& root) {
    for (const char* name : {"etc/os-release", "usr/lib/os-release"})
        if (const auto text = read(root / name)) return core::FeedbackMail::prettyName(*text);
    return std::nullopt;
}

std::optional<std::string> productName(const std::filesystem::path& root) {
    const auto text = read(root / "sys/class/dmi/id/product_name");
    if (!text) return std::nullopt;
    const auto first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text->find_last_not_of(" \t\r\n");
    return text->substr(first, last - first + 1);
}

} // namespace sorvane::platform::MachineFacts
