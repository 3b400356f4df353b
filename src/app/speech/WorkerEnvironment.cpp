/*
 * Finds the bundled model and builds the JSON text that WorkerHost passes to the worker as its
 * environment.
 */
#include "app/speech/WorkerEnvironment.h"

#include "app/AppFacts.h"

#include <nlohmann/json.hpp>

namespace sorvane::app {

namespace fs = std::filesystem;

std::optional<fs::path> bundledModel(core::Edition edition, const fs::path& resourceDir) {
    if (edition != core::Edition::offline) return std::nullopt;
    const fs::path model = resourceDir / "Model" / "sonitra-250m-eu-sub.gguf";
    std::error_code ec;
    // A failed lookup counts as a missing model instead of throwing.
    if (!fs::exists(model, ec)) return std::nullopt;
    return model;
}

std::optional<fs::path> bundledModel() {
    return bundledModel(currentEdition(), appResourceDir());
}

std::string workerEnvironment(const fs::path& homeDir, const std::optional<std::string>& modelUrl,
                              const std::optional<fs::path>& modelPath) {
    nlohmann::json env = {{"HOME_DIR", homeDir.string()}};
    // An absent value leaves its key out altogether, so the worker can tell it from an empty one.
    if (modelUrl) env["MODEL_URL"] = *modelUrl;
    if (modelPath) env["MODEL_PATH"] = modelPath->string();
    return env.dump();
}

} // namespace sorvane::app
