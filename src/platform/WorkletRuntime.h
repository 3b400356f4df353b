#pragma once
// What the worker host needs of a runtime that runs the speech worker: create a worklet, start it from
// a named resource with string arguments, a byte channel to it (blocking chunked reads that close()
// interrupts, non-blocking writes returning the count accepted), and terminate it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane::platform {

// One result of WorkletChannel::read.
struct ChannelRead {
    enum class Kind {
        chunk,  // bytes arrived
        ended,  // the other side closed the stream
        failed, // reading failed; error says why
        closed, // close() was called on this side
    };
    Kind kind = Kind::ended;
    std::vector<std::uint8_t> bytes;
    std::string error;
};

class WorkletChannel {
public:
    virtual ~WorkletChannel() = default;
    // Waits for the next chunk; any thread, one reader at a time.
    virtual ChannelRead read() = 0;
    // Non-blocking: the number of bytes accepted; zero or less means none now.
    virtual long write(std::span<const std::uint8_t> bytes) = 0;
    // Ends the channel and wakes a waiting read; safe from any thread and more than once.
    virtual void close() = 0;
};

class WorkletError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Worklet {
public:
    virtual ~Worklet() = default;
    // Starts the resource `name` of `type` with the arguments; throws WorkletError when it cannot run.
    virtual void start(const std::string& name, const std::string& type,
                       const std::vector<std::string>& args) = 0;
    // The channel to the started worklet.
    virtual std::shared_ptr<WorkletChannel> ipc() = 0;
    // Stops the worklet; safe more than once.
    virtual void terminate() = 0;
};

class WorkletRuntime {
public:
    virtual ~WorkletRuntime() = default;
    // memoryLimit 0 is the runtime's default.
    virtual std::unique_ptr<Worklet> createWorklet(std::uint64_t memoryLimit,
                                                   std::optional<std::filesystem::path> assetsDir) = 0;
};

} // namespace sorvane::platform
