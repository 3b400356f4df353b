#pragma once
// The queue of frames on their way to the speech worker: filled from any thread (the audio thread
// among them), drained by the worker host's writer thread.

#include "ipc/Framing.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace sorvane::app {

// An unbounded first-in first-out queue of complete frames, safe from any thread. Nothing is refused
// until it is finished.
class Outbox {
public:
    // False once the outbox is finished.
    bool push(ipc::Bytes frame);
    // The next frame, waiting for one; none once finished.
    std::optional<ipc::Bytes> take();
    void finish();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<ipc::Bytes> frames_;
    bool finished_ = false;
};

} // namespace sorvane::app
