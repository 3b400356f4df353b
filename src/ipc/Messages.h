#pragma once
// The JSON messages carried in `json` frames: commands from the application (AppMessage), events
// from the worker (WorkerMessage) and the model status record.

#include "ipc/Framing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorvane::ipc {

enum class AppMessage { dictationStart, dictationStop, workerShutdown, modelsPause, modelsResume };

namespace AppMessages {
// "dictation.start", "dictation.stop", "worker.shutdown", "models.pause", "models.resume".
std::string_view type(AppMessage message);
// Compact JSON with sorted keys: {"type":"dictation.start"}.
Bytes encoded(AppMessage message);
// The whole `json` frame, ready to write.
Bytes frame(AppMessage message);
// Worker side: the command in a `json` payload, or none when it is not one of the five.
std::optional<AppMessage> decode(std::span<const std::uint8_t> payload);
} // namespace AppMessages

// The model a worker has loaded, as it reports it with its ready status (members "modelName",
// "modelEngine", "modelBytes", "modelLanguages"): what the interface says about the model.
struct ModelInfo {
    std::string name;                   // "Whisper base.en", "PocketSphinx en-us"
    std::string engine;                 // "whisper", "pocketsphinx"
    std::int64_t bytes = 0;             // size on disk
    std::vector<std::string> languages; // two-letter codes
    bool operator==(const ModelInfo&) const = default;
};

struct ModelStatus {
    enum class State { loading, downloading, paused, ready, error };
    ModelStatus() = default;
    ModelStatus(State state, std::optional<double> progress = std::nullopt,
                std::optional<std::string> message = std::nullopt, std::optional<ModelInfo> model = std::nullopt)
        : state(state), progress(progress), message(std::move(message)), model(std::move(model)) {}

    State state = State::loading;
    std::optional<double> progress; // 0 to 1
    std::optional<std::string> message;
    std::optional<ModelInfo> model; // with `ready`: the loaded model
    bool operator==(const ModelStatus&) const = default;

    static std::string_view rawValue(State state);
    static std::optional<State> fromRawValue(std::string_view name);
    // The whole percentage shown for progress: progress × 100 rounded half away from zero, 0 when absent.
    int percent() const;
};

class MessageDecodingError : public std::exception {
public:
    enum class Case { missingField, invalidField, notAnObject };
    static MessageDecodingError missingField(std::string field);
    static MessageDecodingError invalidField(std::string field);
    static MessageDecodingError notAnObject();

    Case which() const { return case_; }
    const std::string& field() const { return field_; }
    // missingField("text"), invalidField("state"), notAnObject.
    const std::string& description() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const MessageDecodingError& o) const { return case_ == o.case_ && field_ == o.field_; }

private:
    MessageDecodingError(Case c, std::string field);
    Case case_;
    std::string field_;
    std::string text_;
};

struct WorkerMessage {
    struct ModelsStatus {
        ModelStatus status;
        bool operator==(const ModelsStatus&) const = default;
    };
    struct TranscriptFinal {
        std::string text;                     // UTF-8
        std::vector<std::int64_t> softBreaks; // UTF-16 offsets into text
        bool operator==(const TranscriptFinal&) const = default;
    };
    struct Error {
        std::string code;
        std::string message;
        bool operator==(const Error&) const = default;
    };
    struct Unknown {
        std::string type;
        bool operator==(const Unknown&) const = default;
    };
    struct WorkerStopped {
        bool operator==(const WorkerStopped&) const = default;
    };

    std::variant<ModelsStatus, TranscriptFinal, Error, Unknown, WorkerStopped> value;
    bool operator==(const WorkerMessage&) const = default;

    // Decodes the payload of one `json` frame; throws MessageDecodingError.
    static WorkerMessage decode(std::span<const std::uint8_t> payload);
    // Worker side: compact JSON with sorted keys for this message.
    Bytes encoded() const;
    Bytes frame() const;
};

} // namespace sorvane::ipc
