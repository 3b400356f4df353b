/*
 * Passes frames from pushing threads to a taking thread that sleeps while the queue is empty,
 * until finish wakes it for good.
 */
#include "app/speech/Outbox.h"

namespace sorvane::app {

bool Outbox::push(ipc::Bytes frame) {
    {
        std::lock_guard lock(mutex_);
        if (finished_) return false;
        frames_.push_back(std::move(frame));
    }
    ready_.notify_one();
    return true;
}

std::optional<ipc::Bytes> Outbox::take() {
    std::unique_lock lock(mutex_);
    // Tested under the lock, so a push or finish just before the wait is not missed.
    ready_.wait(lock, [this] { return finished_ || !frames_.empty(); });
    if (finished_) return std::nullopt; // frames not yet written are dropped
    auto frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

void Outbox::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        frames_.clear();
    }
    ready_.notify_all();
}

} // namespace sorvane::app
