#pragma once
// What the speech worker is started with: the environment JSON of its start contract, and the model
// the offline edition ships inside the application.

#include "core/about/Edition.h"
#include "core/speech/ModelCatalogue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sorvane::app {

// The model shipped inside the offline edition: "Model/sonitra-250m-eu-sub.gguf" in the resources,
// present only in the offline edition and only when it exists.
std::optional<std::filesystem::path> bundledModel();
std::optional<std::filesystem::path> bundledModel(core::Edition edition,
                                                  const std::filesystem::path& resourceDir);

// The model a worker is started for, beyond the start contract's MODEL_URL: the published size and
// SHA-1 of the download it is checked against, and the spoken language ("auto" to detect it).
struct WorkerModel {
    std::optional<std::string> url = {};
    std::optional<std::string> sha1 = {};
    std::optional<std::uint64_t> bytes = {};
    std::string language = "auto";
    bool operator==(const WorkerModel&) const = default;
};

// The worker environment as compact JSON: "HOME_DIR" always, "MODEL_URL" when given (also when
// empty), "MODEL_PATH" when given; "MODEL_SHA1", "MODEL_BYTES" (a decimal string) with a URL whose
// download they describe, "LANGUAGE" always.
std::string workerEnvironment(const std::filesystem::path& homeDir, const WorkerModel& model,
                              const std::optional<std::filesystem::path>& modelPath);

// The worker model for a catalogue entry and the spoken language: its download and published SHA-1 (none
// for the installed model, which the worker finds itself).
WorkerModel workerModelFor(const core::SpeechModel& model, const std::string& language);

// The model a worker gets: `SORVANE_MODEL_URL` (when set, also empty) replaces the chosen download and
// its checks.
WorkerModel withEnvironmentOverride(WorkerModel chosen);

} // namespace sorvane::app
