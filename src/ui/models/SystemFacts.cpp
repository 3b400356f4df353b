/*
 * Collects the system's name, the machine's product name and the app's version for a feedback URL.
 * A fact that cannot be read becomes an empty optional and is passed on as such.
 */
#include "ui/models/SystemFacts.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sorvane::ui::SystemFacts {

namespace {

// A small system file's text; none when it cannot be read (larger files are not what we look for).
std::optional<std::string> read(const std::filesystem::path& file) {
    // With an error code, a missing file gives a plain false instead of an exception. A failed
    // size query returns the largest value and so counts as too large.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > 65536)
        return std::nullopt;
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::optional<std::string> osPrettyName(const std::filesystem::path& root) {
    // The first readable file decides, even if no name is found in it.
    for (const char* name : {"etc/os-release", "usr/lib/os-release"})
        if (const auto text = read(root / name)) return core::FeedbackMail::prettyName(*text);
    return std::nullopt;
}

std::optional<std::string> productName(const std::filesystem::path& root) {
    const auto text = read(root / "sys/class/dmi/id/product_name");
    if (!text) return std::nullopt;
    // Trims both ends: "Model 5\n" gives first 0 and last 6, so 7 characters. Blank text counts as
    // no name.
    const auto first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text->find_last_not_of(" \t\r\n");
    return text->substr(first, last - first + 1);
}

QUrl feedbackUrl(const std::string& version, const std::string& build) {
    const nlohmann::json info{{"CFBundleShortVersionString", version}, {"CFBundleVersion", build}};
    const auto facts = core::FeedbackMail::SystemInfo::from(&info, osPrettyName(), productName());
    return QUrl(QString::fromStdString(core::FeedbackMail::url(facts)));
}

} // namespace sorvane::ui::SystemFacts
