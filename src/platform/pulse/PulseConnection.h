#pragma once
// One connection to the PulseAudio server for the whole process: a threaded main loop (its own thread)
// and a context. Queries block the calling thread only for the server's round trip. The connection is
// made on first use and made again on the next use after the server went away.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pulse/pulseaudio.h>
#include <string>
#include <vector>

namespace sorvane::platform {

struct PulseSource {
    std::uint32_t index = PA_INVALID_INDEX;
    std::string name;        // the source's unique name
    std::string description; // the human-readable name
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    bool isMonitor = false; // the monitor of a sink, not an input device
};

struct PulseServerInfo {
    std::string defaultSinkName;
    std::string defaultSourceName;
};

struct PulseSinkInput {
    std::uint32_t index = PA_INVALID_INDEX;
    std::uint32_t sink = PA_INVALID_INDEX;
    bool corked = false;
    std::optional<long> processId; // application.process.id, when the client gave one
};

class PulseConnection {
public:
    // What a subscriber hears, on the main loop's thread with the loop locked: a server or source event
    // (facility and type bits of pa_subscription_event_type_t, object index), or connectionLost.
    struct Event {
        bool connectionLost = false;
        pa_subscription_event_type_t type{};
        std::uint32_t index = PA_INVALID_INDEX;
    };
    using Listener = std::function<void(const Event&)>;

    // The process's connection, connected (or reconnected) now; none when no server answers.
    static std::shared_ptr<PulseConnection> shared();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    bool isReady() const;
    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }
    // The context's last error as text.
    std::string lastError() const;
    int lastErrno() const;

    // Queries (not to be called on the main loop's thread). None or empty when the server fails.
    std::optional<PulseServerInfo> serverInfo();
    std::vector<PulseSource> sources();
    std::optional<PulseSource> source(const std::string& name);
    std::optional<bool> sinkMuted(const std::string& sinkName);
    // Returns 0 or the server's error number.
    int setSinkMuted(const std::string& sinkName, bool muted);
    std::vector<PulseSinkInput> sinkInputs();

    int addListener(Listener listener);
    void removeListener(int id);

    // Runs an operation started under the lock to completion (or until the connection fails). The
    // caller holds the loop's lock. Returns false when the connection failed first.
    bool waitFor(pa_operation* op);

private:
    PulseConnection() = default;
    bool connect();
    static void onState(pa_context* c, void* self);
    static void onSubscription(pa_context* c, pa_subscription_event_type_t t, std::uint32_t idx, void* self);
    void notify(const Event& event);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::mutex listenersMutex_;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
};

// Holds the main loop's lock for a scope.
class PulseLock {
public:
    explicit PulseLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~PulseLock() { pa_threaded_mainloop_unlock(loop_); }
    PulseLock(const PulseLock&) = delete;
    PulseLock& operator=(const PulseLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

} // namespace sorvane::platform
