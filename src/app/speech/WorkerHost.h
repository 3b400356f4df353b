#pragma once
// Runs one speech worker and owns the byte stream to it: starts the worklet with the start contract
// (resource "app" of type "bundle", arguments home directory, "app", environment JSON), writes queued
// frames from a writer thread, decodes what the worker sends on a reader thread, and hands every
// message and failure to the owner on the main thread.

#include "core/Edition.h"
#include "ipc/Messages.h"
#include "platform/WorkletRuntime.h"

#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sorvane::app {

// The application's resource folder: "resources" beside the executable when it exists, else the build
// tree's resource folder.
std::filesystem::path appResourceDir();
// The edition compiled into this build.
core::Edition currentEdition();
// The model shipped inside the offline edition: "Model/sonitra-250m-eu-sub.gguf" in the resources,
// present only in the offline edition and only when it exists.
std::optional<std::filesystem::path> bundledModel();
std::optional<std::filesystem::path> bundledModel(core::Edition edition,
                                                  const std::filesystem::path& resourceDir);

// The worker environment as compact JSON: "HOME_DIR" always, "MODEL_URL" when given (also when
// empty), "MODEL_PATH" when given.
std::string workerEnvironment(const std::filesystem::path& homeDir,
                              const std::optional<std::string>& modelUrl,
                              const std::optional<std::filesystem::path>& modelPath);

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

class WorkerHost : public QObject {
    Q_OBJECT
public:
    // Sleeps for the given back-off; returns false when the writer was cancelled meanwhile.
    using Pause = std::function<bool(std::chrono::milliseconds)>;

    // A host on the child-process runtime over appResourceDir().
    explicit WorkerHost(QObject* parent = nullptr);
    // A host on another runtime (tests); the runtime must outlive the host.
    explicit WorkerHost(platform::WorkletRuntime& runtime, QObject* parent = nullptr);
    ~WorkerHost() override;

    // Starts the worker once; its home directory is created first.
    void start(const std::filesystem::path& homeDir);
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

    std::unique_ptr<platform::WorkletRuntime> ownRuntime_;
    std::unique_ptr<platform::Worklet> worklet_;
    std::shared_ptr<platform::WorkletChannel> ipc_;
    Outbox outbox_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread writer_;
    std::thread reader_;
    bool started_ = false;
};

} // namespace sorvane::app
