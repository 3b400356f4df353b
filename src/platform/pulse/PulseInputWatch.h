#pragma once
// Whether the audio server offers a microphone, kept current from the server's source events so that
// asking costs no round trip: the count of input sources (sources that are not monitors) is refreshed on
// the server's thread whenever a source comes, goes or changes.

#include <atomic>
#include <memory>

namespace sorvane::platform {

class PulseConnection;

class PulseInputWatch {
public:
    PulseInputWatch();
    ~PulseInputWatch();
    PulseInputWatch(const PulseInputWatch&) = delete;
    PulseInputWatch& operator=(const PulseInputWatch&) = delete;

    // True while the server answers and has at least one input source. After the server went away this
    // tries to connect again (the first count on a new connection waits for the server once).
    bool hasInput();

private:
    void attach(std::shared_ptr<PulseConnection> connection);
    void detach();

    std::shared_ptr<PulseConnection> connection_;
    int listener_ = 0;
    std::shared_ptr<std::atomic<int>> inputs_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace sorvane::platform
