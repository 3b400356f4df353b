#pragma once
// Where the application keeps its data ("history.json", "rules.json", "learned.json" and the speech
// worker's home): SORVANE_HOME when set, else "Sorvane" in the user's data folder ($XDG_DATA_HOME,
// by default ~/.local/share), into which a data directory left by a former name is moved once.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sorvane::core {

namespace AppPaths {

// Reads one environment variable; none when unset.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// The data home for an environment, running the directory migration unless SORVANE_HOME is set.
// Migration errors are ignored: the former directory stays where it was.
std::filesystem::path resolveHome(const Environment& environment);

// The process's data home: resolveHome over the real environment on first access, then kept.
const std::filesystem::path& home();

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. The
// preferences live in its "quellix" folder, the launch-at-login entry in its "autostart" folder.
std::filesystem::path configHome(const Environment& environment);

// The real environment.
std::optional<std::string> processEnvironment(const std::string& name);

} // namespace AppPaths

} // namespace sorvane::core
