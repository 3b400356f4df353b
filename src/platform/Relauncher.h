#pragma once
// Starts the application again once the running process has ended, so an installed update takes the
// running one's place without two copies meeting (the single-instance service, the dictation key).

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane::platform {

class RelaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Relauncher {
public:
    virtual ~Relauncher() = default;
    // Arranges for `program` to start with `arguments` and this process's environment as soon as this
    // process has exited; returns at once. Throws RelaunchError when it cannot be arranged.
    virtual void relaunchAfterExit(const std::filesystem::path& program,
                                   const std::vector<std::string>& arguments) = 0;
};

} // namespace sorvane::platform
