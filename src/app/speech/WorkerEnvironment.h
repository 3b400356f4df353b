#pragma once
// What the speech worker is started with: the environment JSON of its start contract, and the model
// the offline edition ships inside the application.

#include "core/about/Edition.h"

#include <filesystem>
#include <optional>
#include <string>

namespace sorvane::app {

// The model shipped inside the offline edition: "Model/sonitra-250m-eu-sub.gguf" in the resources,
// present only in the offline edition and only when it exists.
std::optional<std::filesystem::path> bundledModel();
std::optional<std::filesystem::path> bundledModel(core::Edition edition,
                                                  const std::filesystem::path& resourceDir);

// The worker environment as compact JSON: "HOME_DIR" always, "MODEL_URL" when given (also when
// empty), "MODEL_PATH" when given.
std::string workerEnvironment(const std::filesystem::path& homeDir,
                              const std::optional<std::string>& modelUrl,
                              const std::optional<std::filesystem::path>& modelPath);

} // namespace sorvane::app
