#pragma once
// Launch at login as an XDG autostart entry: the desktop file "sorvane.desktop" in
// $XDG_CONFIG_HOME/autostart. The entry counts as enabled while the file exists, has a
// [Desktop Entry] group and is neither hidden nor switched off (Hidden=true,
// X-GNOME-Autostart-enabled=false).

#include "platform/LoginItem.h"

#include <filesystem>
#include <string>

namespace sorvane::platform {

class AutostartEntry : public LoginItem {
public:
    // configHome: $XDG_CONFIG_HOME; executable: the absolute path of the program to start.
    AutostartEntry(const std::filesystem::path& configHome, std::string executable);

    bool isEnabled() const override;
    // Writes the entry atomically; throws LoginItemError when the path cannot be written in a desktop
    // file (not absolute, a line break in it) or the file cannot be written.
    void enable() override;
    // Removes the entry; a missing entry is fine.
    void disable() override;

    const std::filesystem::path& file() const { return file_; }
    // The desktop file that starts `executable`.
    static std::string contents(const std::string& executable);
    // Whether desktop-file text describes an entry that starts at login.
    static bool enabledIn(const std::string& contents);

private:
    std::filesystem::path file_;
    std::string executable_;
};

} // namespace sorvane::platform
