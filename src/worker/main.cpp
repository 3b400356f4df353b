// sorvane-worker: the reference speech worker. Started with argv[1] the home directory, argv[2] "app"
// and argv[3] the environment JSON (HOME_DIR, optional MODEL_URL, optional MODEL_PATH); speaks the worker
// protocol on file descriptor 3.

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
    if (argc < 4 || fcntl(channelFd, F_GETFD) < 0) {
        std::fprintf(stderr, "usage: sorvane-worker HOME_DIR app ENVIRONMENT_JSON (IPC channel on fd 3)\n");
        return 2;
    }
    nlohmann::json environment = nlohmann::json::parse(argv[3], nullptr, false);
    if (!environment.is_object()) environment = nlohmann::json::object();
    auto stringMember = [&](const char* name) -> std::optional<std::string> {
        const auto it = environment.find(name);
        if (it == environment.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    const std::filesystem::path home = stringMember("HOME_DIR").value_or(argv[1]);

    QCoreApplication app(argc, argv);
    sorvane::worker::ModelProvider::Config models{home / ".qvac" / "models", stringMember("MODEL_PATH"),
                                                  stringMember("MODEL_URL"), systemModel};
    sorvane::worker::WorkerService service(channelFd, std::move(models));
    service.start();
    return app.exec();
}
