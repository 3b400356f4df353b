/*
 * Picks the speech engine from what is on disk: a folder is searched for a model, a single file is
 * judged by its format, and a failed choice ends in an exception whose text says why.
 */
#include "worker/Recognizer.h"

#include "worker/SphinxRecognizer.h"
#include "worker/WhisperModelFile.h"
#include "worker/WhisperRecognizer.h"

#include <stdexcept>

namespace sorvane::worker {

namespace fs = std::filesystem;

std::unique_ptr<Recognizer> openRecognizer(const fs::path& model, const RecognizerOptions& options) {
    std::error_code error;
    fs::path file = model;
    if (fs::is_directory(model, error)) {
        // The Whisper search comes first, so a folder holding both kinds of model opens with
        // Whisper.
        if (const auto whisper = findWhisperModel(model)) {
            file = *whisper;
        } else if (const auto files = ModelFiles::find(model)) {
            return std::make_unique<SphinxRecognizer>(*files);
        } else {
            throw std::runtime_error("the folder holds no complete model");
        }
    }
    // Only a file path gets here, given directly or found in the folder; a path that is_directory
    // could not examine also counts as a file.
    switch (formatOf(file)) {
    case ModelFormat::ggmlWhisper: {
        auto inspected = inspectWhisperModel(file);
        if (auto* reason = std::get_if<std::string>(&inspected)) throw std::runtime_error(*reason);
        return std::make_unique<WhisperRecognizer>(file, std::get<WhisperModelInfo>(inspected), options);
    }
    case ModelFormat::gguf:
        throw std::runtime_error("it is a GGUF file, and this version loads Whisper models in the ggml format "
                                 "(the .bin files)");
    case ModelFormat::other:
        break;
    }
    throw std::runtime_error("it is not a speech model this version can load");
}

} // namespace sorvane::worker
