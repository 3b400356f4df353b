/*
 * Builds the JSON environment a speech worker is started with and settles which model goes into
 * it. A catalogue entry becomes a WorkerModel, a process variable may replace its download, and
 * the result is serialised together with the path of a model found in the application's resources.
 */
#include "app/speech/WorkerEnvironment.h"

#include "app/AppFacts.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace sorvane::app {

namespace fs = std::filesystem;

std::optional<fs::path> bundledModel(core::Edition edition, const fs::path& resourceDir) {
    if (edition != core::Edition::offline) return std::nullopt;
    const fs::path model = resourceDir / "Model" / "sonitra-250m-eu-sub.gguf";
    // With an error_code the lookup does not throw; a path that cannot be examined counts as no
    // model.
    std::error_code ec;
    if (!fs::exists(model, ec)) return std::nullopt;
    return model;
}

std::optional<fs::path> bundledModel() {
    return bundledModel(currentEdition(), appResourceDir());
}

std::string workerEnvironment(const fs::path& homeDir, const WorkerModel& model,
                              const std::optional<fs::path>& modelPath) {
    nlohmann::json env = {{"HOME_DIR", homeDir.string()}, {"LANGUAGE", model.language}};
    if (model.url) {
        env["MODEL_URL"] = *model.url;
        if (model.sha1) env["MODEL_SHA1"] = *model.sha1;
        if (model.bytes) env["MODEL_BYTES"] = std::to_string(*model.bytes);
    }
    if (modelPath) env["MODEL_PATH"] = modelPath->string();
    return env.dump();
}

WorkerModel workerModelFor(const core::SpeechModel& model, const std::string& language) {
    WorkerModel out;
    if (!model.url.empty()) {
        out.url = std::string(model.url);
        if (!model.sha1.empty()) out.sha1 = std::string(model.sha1);
    }
    out.language = language;
    return out;
}

WorkerModel withEnvironmentOverride(WorkerModel chosen) {
    if (const char* url = std::getenv("SORVANE_MODEL_URL")) {
        chosen.url = url;
        // The SHA-1 and size describe the download just replaced, so they go with it; the language
        // stays.
        chosen.sha1.reset();
        chosen.bytes.reset();
    }
    return chosen;
}

} // namespace sorvane::app
