#pragma once
// The "mailto" link behind the menu's "Send Feedback" item: a mail to the feedback address with a
// prepared subject and a body that ends with the application version, the system and the machine model.
// Gathering the system facts needs the OS, so the platform layer reads them and passes them in.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::core::FeedbackMail {

struct SystemInfo {
    std::string appVersion;   // "CFBundleShortVersionString", else "unknown"
    std::string build;        // "CFBundleVersion", else "unknown"
    std::string osVersion;    // the distribution's PRETTY_NAME, else "unknown"
    std::string machineModel; // the machine's product name, else "unknown"

    // From the application's information dictionary (may be null) and the system facts the platform
    // layer read: each fact is trimmed, and a missing or blank one becomes "unknown".
    static SystemInfo from(const nlohmann::json* info, const std::optional<std::string>& osPrettyName,
                           const std::optional<std::string>& productName);

    bool operator==(const SystemInfo&) const = default;
};

// The product's feedback mailbox.
inline constexpr std::string_view address = "feedback@sorvane.app";

// The characters left as they are in query values: the unreserved set of RFC 3986.
inline constexpr std::string_view unreserved =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

// Every byte of the text outside `unreserved` as %XX (upper-case hexadecimal).
std::string percentEncoded(std::string_view text);

std::string subject(const SystemInfo& info);
std::string body(const SystemInfo& info);

// "mailto:" + address + "?subject=" + encoded subject + "&body=" + encoded body.
std::string url(const SystemInfo& info);

// The PRETTY_NAME of an os-release file's contents (shell-style assignments, optionally quoted), or
// none when it is absent or empty.
std::optional<std::string> prettyName(std::string_view osRelease);

} // namespace sorvane::core::FeedbackMail
