/*
 * Runs one speech worker and carries frames to and from it on two threads. The writer drains the
 * outbox into the worker's channel; the reader decodes what comes back and hands each message to
 * the main thread, waiting until it is handled before going on. Both threads watch one shared
 * stopped flag, and stop() sets it, wakes them and joins them before the worklet is terminated. A
 * host runs once: it cannot be started again after a start or a stop.
 */
#include "app/speech/WorkerHost.h"

#include "app/AppFacts.h"
#include "app/speech/WorkerEnvironment.h"
#include "core/base/DataFiles.h"

#include <cstdlib>

namespace sorvane::app {

namespace fs = std::filesystem;
using ipc::WorkerMessage;

WorkerHost::WorkerHost(std::shared_ptr<platform::WorkletRuntime> runtime, QObject* parent)
    : QObject(parent), sharedRuntime_(std::move(runtime)) {
    worklet_ = sharedRuntime_->createWorklet(0, std::nullopt);
}

WorkerHost::WorkerHost(platform::WorkletRuntime& runtime, QObject* parent) : QObject(parent) {
    worklet_ = runtime.createWorklet(0, std::nullopt);
}

WorkerHost::~WorkerHost() {
    // Owners call stop(); stopping here as well keeps a forgotten host from leaking its threads.
    stop();
}

void WorkerHost::start(const fs::path& homeDir, const WorkerModel& model) {
    if (started_ || isStopped()) return;
    started_ = true;
    try {
        // The data home holds the user's transcripts and words: private to the user.
        core::DataFiles::createFolders(homeDir);
    } catch (const fs::filesystem_error&) {
        // The worker reports what it cannot do without its home.
    }

    const std::string environment = workerEnvironment(homeDir, withEnvironmentOverride(model), bundledModel());
    try {
        worklet_->start("app", "bundle", {homeDir.string(), "app", environment});
    } catch (const platform::WorkletError& e) {
        // The runtime could not run the worker at all: there is no stream for the reader to watch.
        const std::string reason = std::string("Worker failed to start: ") + e.what();
        // Queued, so the failure reaches the owner from the event loop after start() has returned,
        // not in the middle of the call.
        QMetaObject::invokeMethod(
            this, [this, reason] { reportFailure(reason); }, Qt::QueuedConnection);
        return;
    }
    // Set before the threads exist, since both use it without a lock.
    ipc_ = worklet_->ipc();
    writer_ = std::thread([this] { writerLoop(); });
    reader_ = std::thread([this] { readerLoop(); });
}

void WorkerHost::stop() {
    // The exchange lets only the first call through, so the destructor may follow an explicit
    // stop().
    if (shared_->stopped.exchange(true)) return;
    outbox_.finish();
    { std::lock_guard lock(shared_->mutex); }
    // Taking the mutex once before notifying closes a gap: a thread that has just seen stopped as
    // false is then already waiting and cannot miss the wake-up.
    shared_->wake.notify_all();
    // Closed before the joins, because the reader may be sitting in read() and would otherwise
    // hold up its join.
    if (ipc_) ipc_->close();
    if (writer_.joinable()) writer_.join();
    if (reader_.joinable()) reader_.join();
    ipc_.reset();
    if (worklet_) worklet_->terminate();
}

bool WorkerHost::writeFrame(platform::WorkletChannel& channel, std::span<const std::uint8_t> frame,
                            const Pause& pause) {
    // While the channel takes nothing the pauses run 1, 2, 4, 8, 16, then 20 ms; any progress,
    // even a partial write, starts again at 1 ms.
    auto backoff = std::chrono::milliseconds(1);
    while (!frame.empty()) {
        const long n = channel.write(frame);
        if (n >= 1) {
            frame = frame.subspan(static_cast<std::size_t>(n));
            backoff = std::chrono::milliseconds(1);
            continue;
        }
        if (!pause(backoff)) return false;
        backoff = std::min(backoff * 2, std::chrono::milliseconds(20));
    }
    return true;
}

void WorkerHost::writerLoop() {
    auto shared = shared_;
    const Pause pause = [shared](std::chrono::milliseconds d) {
        std::unique_lock lock(shared->mutex);
        shared->wake.wait_for(lock, d, [&] { return shared->stopped.load(); });
        return !shared->stopped.load();
    };
    while (auto frame = outbox_.take()) {
        if (shared->stopped) return;
        if (!writeFrame(*ipc_, *frame, pause)) return;
    }
}

void WorkerHost::onMainThread(std::function<void()> fn) {
    auto shared = shared_;
    auto done = std::make_shared<bool>(false);
    // The closure holds its own references to the shared state and the done flag, so it can still
    // finish after the reader has stopped waiting.
    QMetaObject::invokeMethod(
        this,
        [fn = std::move(fn), shared, done] {
            fn();
            {
                std::lock_guard lock(shared->mutex);
                *done = true;
            }
            shared->wake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(shared->mutex);
    // Waiting on stopped as well avoids a deadlock: stop() on the main thread joins the reader
    // while the queued call cannot run.
    shared->wake.wait(lock, [&] { return *done || shared->stopped.load(); });
}

void WorkerHost::reportFailure(const std::string& reason) {
    if (isStopped()) return;
    if (onFailure) onFailure(reason);
}

void WorkerHost::readerLoop() {
    ipc::FrameDecoder decoder;
    auto fail = [this](std::string reason) { onMainThread([this, reason] { reportFailure(reason); }); };
    while (true) {
        platform::ChannelRead read = ipc_->read();
        if (isStopped() || read.kind == platform::ChannelRead::Kind::closed) return;
        if (read.kind == platform::ChannelRead::Kind::failed) {
            fail("IPC read failed: " + read.error);
            return;
        }
        if (read.kind == platform::ChannelRead::Kind::ended) {
            fail("Worker closed the IPC stream");
            return;
        }
        std::vector<ipc::Frame> frames;
        try {
            frames = decoder.push(read.bytes);
        } catch (const ipc::FramingError& e) {
            // After a framing error the frame boundaries are lost, so reading ends; an undecodable
            // message below costs only its own frame.
            fail("IPC read failed: " + e.description());
            return;
        }
        for (auto& frame : frames) {
            if (isStopped()) return;
            if (frame.kind != ipc::FrameKind::json) continue; // the worker sends no audio
            try {
                WorkerMessage message = WorkerMessage::decode(frame.payload);
                onMainThread([this, message = std::move(message)] {
                    // Checked again here because stop() may have run while the call was queued.
                    if (!isStopped() && onMessage) onMessage(message);
                });
            } catch (const ipc::MessageDecodingError& e) {
                fail("Undecodable worker message: " + e.description());
            }
        }
    }
}

} // namespace sorvane::app
