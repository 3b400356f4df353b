#pragma once
// The worklet runtime as a child process: the resource "<name>" of type "<type>" is the executable
// "<name>.<type>" in the resource folder. Its arguments arrive on file descriptor 4 (ipc/StartArguments.h),
// not on its command line, which any local user can read. The channel is one end of a
// socketpair(AF_UNIX, SOCK_STREAM) that the child finds as file descriptor 3. Terminating sends SIGTERM,
// then SIGKILL when the child has not exited after a short grace; the child is collected on the event
// loop of the application object, or at once when the application ends first or terminate() is called
// from another thread.

#include "platform/WorkletRuntime.h"

#include <chrono>
#include <filesystem>

namespace sorvane::platform {

class ChildProcessRuntime : public WorkletRuntime {
public:
    explicit ChildProcessRuntime(std::filesystem::path resourceDir,
                                 std::chrono::milliseconds terminateGrace = std::chrono::milliseconds(500));

    std::unique_ptr<Worklet> createWorklet(std::uint64_t memoryLimit,
                                           std::optional<std::filesystem::path> assetsDir) override;

    const std::filesystem::path& resourceDir() const { return resourceDir_; }

private:
    std::filesystem::path resourceDir_;
    std::chrono::milliseconds grace_;
};

} // namespace sorvane::platform
