#pragma once
// The application's own facts, compiled in from the build: its version and build number, its edition,
// and the folder its resources (the speech worker, data files) are in.

#include "core/about/Edition.h"

#include <filesystem>
#include <string>

namespace sorvane::app {

// "resources" beside the executable when it holds the worker, else the build tree's resource folder.
std::filesystem::path appResourceDir();
// The edition compiled into this build ("SorvaneEdition", standard unless built as offline).
core::Edition currentEdition();
// The marketing version ("0.1.0") and the build number ("1").
std::string appVersion();
std::string buildNumber();

} // namespace sorvane::app
