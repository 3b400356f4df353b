// sorvane-worker: the reference speech worker. Its three start arguments (the home directory, "app" and
// the environment JSON with HOME_DIR, optional MODEL_URL and optional MODEL_PATH) arrive on file
// descriptor 4, never on the command line; it speaks the worker protocol on file descriptor 3.

#include "ipc/StartArguments.h"
#include "worker/WorkerService.h"

#include <QCoreApplication>
#include <cstdio>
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
    sorvane::worker::WorkerService service(channelFd, std::move(models));
    service.start();
    return app.exec();
}
