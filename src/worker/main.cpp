// sorvane-worker: the speech worker. Its three start arguments (the home directory, "app" and the
// environment JSON with HOME_DIR, optional MODEL_URL, MODEL_PATH, MODEL_SHA1, MODEL_BYTES and LANGUAGE)
// arrive on file descriptor 4, never on the command line; it speaks the worker protocol on file
// descriptor 3. SORVANE_WHISPER_TOKENS_PER_SECOND caps a Whisper model's text per second of audio (0: no
// cap), for benchmarks and the comparison with whisper.cpp's own program.

#include "ipc/StartArguments.h"
#include "worker/WorkerService.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace {
constexpr int channelFd = 3;
constexpr const char* systemModel = "/usr/share/pocketsphinx/model/en-us";
} // namespace

int main(int argc, char** argv) {
    const auto args = sorvane::ipc::StartArguments::read();
    if (!args || args->size() < 3 || fcntl(channelFd, F_GETFD) < 0) {
        std::fprintf(stderr,
                     "usage: sorvane-worker, with the IPC channel on fd 3 and the arguments HOME_DIR, app "
                     "and ENVIRONMENT_JSON, each ended by NUL, on fd 4\n");
        return 2;
    }
    nlohmann::json environment = nlohmann::json::parse((*args)[2], nullptr, false);
    if (!environment.is_object()) environment = nlohmann::json::object();
    auto stringMember = [&](const char* name) -> std::optional<std::string> {
        const auto it = environment.find(name);
        if (it == environment.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    const std::filesystem::path home = stringMember("HOME_DIR").value_or((*args)[0]);

    QCoreApplication app(argc, argv);
    sorvane::worker::ModelProvider::Config models{home / ".qvac" / "models", stringMember("MODEL_PATH"),
                                                  stringMember("MODEL_URL"), systemModel};
    models.modelSha1 = stringMember("MODEL_SHA1");
    if (const auto bytes = stringMember("MODEL_BYTES")) {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(bytes->c_str(), &end, 10);
        if (end && *end == '\0' && !bytes->empty()) models.modelBytes = value;
    }
    sorvane::worker::RecognizerOptions options;
    options.language = stringMember("LANGUAGE").value_or("auto");
    if (const char* cap = std::getenv("SORVANE_WHISPER_TOKENS_PER_SECOND")) options.tokensPerSecond = std::atof(cap);
    sorvane::worker::WorkerService service(channelFd, std::move(models), std::move(options));
    service.start();
    return app.exec();
}
