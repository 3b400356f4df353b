#pragma once
// Runs one speech worker and owns the byte stream to it: starts the worklet with the start contract
// (resource "app" of type "bundle", arguments home directory, "app", environment JSON), writes queued
// frames from a writer thread, decodes what the worker sends on a reader thread, and hands every
// message and failure to the owner on the main thread.

#include "app/speech/Outbox.h"
#include "app/speech/WorkerEnvironment.h"
#include "ipc/Messages.h"
#include "platform/WorkletRuntime.h"

#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sorvane::app {

class WorkerHost : public QObject {
    Q_OBJECT
public:
    // Sleeps for the given back-off; returns false when the writer was cancelled meanwhile.
    using Pause = std::function<bool(std::chrono::milliseconds)>;

    // A host on a runtime it shares with the other hosts made from it.
    explicit WorkerHost(std::shared_ptr<platform::WorkletRuntime> runtime, QObject* parent = nullptr);
    // A host on a runtime that outlives it (tests).
    explicit WorkerHost(platform::WorkletRuntime& runtime, QObject* parent = nullptr);
    ~WorkerHost() override;

    // Starts the worker once for the model (SORVANE_MODEL_URL replaces its download); its home directory
    // is created first.
    void start(const std::filesystem::path& homeDir, const WorkerModel& model = {});
    // Stops writer and reader, closes the channel and terminates the worklet; safe more than once.
    void stop();
    bool isStopped() const { return shared_->stopped.load(); }

    // Enqueues one complete frame for the writer; never blocks, any thread.
    void send(ipc::Bytes frame) { outbox_.push(std::move(frame)); }
    Outbox& outbox() { return outbox_; }

    // Called on the main thread; set before start, replaceable at any time (main thread).
    std::function<void(const ipc::WorkerMessage&)> onMessage;
    std::function<void(const std::string&)> onFailure;

    // Writes one frame completely, pausing 1, 2, 4, 8, 16, 20, 20 … ms while the channel takes
    // nothing; false when cancelled before the frame was written.
    static bool writeFrame(platform::WorkletChannel& channel, std::span<const std::uint8_t> frame,
                           const Pause& pause);

private:
    struct Shared {
        std::atomic<bool> stopped{false};
        std::mutex mutex;
        std::condition_variable wake;
    };

    void writerLoop();
    void readerLoop();
    // Runs fn on the main thread and waits for it (or for stop).
    void onMainThread(std::function<void()> fn);
    void reportFailure(const std::string& reason);

    std::shared_ptr<platform::WorkletRuntime> sharedRuntime_;
    std::unique_ptr<platform::Worklet> worklet_;
    std::shared_ptr<platform::WorkletChannel> ipc_;
    Outbox outbox_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread writer_;
    std::thread reader_;
    bool started_ = false;
};

} // namespace sorvane::app
