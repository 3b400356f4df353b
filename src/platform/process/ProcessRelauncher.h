#pragma once
// Relaunching through a small waiting child: it drops every inherited descriptor (so the bus name, the
// X connection and the worker's socket go with the old process), waits until its parent has exited and
// then replaces itself with the program.

#include "platform/Relauncher.h"

namespace sorvane::platform {

class ProcessRelauncher : public Relauncher {
public:
    void relaunchAfterExit(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments) override;
};

} // namespace sorvane::platform
