#pragma once
// The application's own facts, compiled in from the build: its version and build number, its edition,
// the machine architecture it is built for, the folder its resources (the speech worker, data files) are
// in, and where its updates come from and the key that signs them.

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
// "x86_64", "aarch64": the processor the program is built for; packages must match it.
std::string architecture();
// The release feed read unless SORVANE_UPDATE_FEED names another.
std::string updateFeedUrl();
// Base64 of the Ed25519 public key that release packages must be signed with.
std::string updatePublicKey();

} // namespace sorvane::app
