#pragma once
// The worker's side of the protocol: reads frames from the IPC channel, keeps the conversation rules
// (one reply per dictation.stop, in order; AUDIO_TOO_LONG once past 900 s; worker.stopped after
// worker.shutdown) and runs recognition on a decoding thread while the audio arrives.

#include "ipc/Framing.h"
#include "ipc/Messages.h"
#include "worker/DictationAudio.h"
#include "worker/ModelProvider.h"
#include "worker/Recognizer.h"

#include <QObject>
#include <QSocketNotifier>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace sorvane::worker {

class WorkerService : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maxDictationSamples = 900 * 16000; // 900 s

    WorkerService(int channelFd, ModelProvider::Config models, RecognizerOptions options,
                  QObject* parent = nullptr);
    ~WorkerService() override;

    void start();

private:
    struct Load {
        std::filesystem::path model; // a model folder or a model file
    };
    struct Begin {};
    struct Audio {
        std::vector<std::int16_t> samples;
    };
    struct Stop {
        std::chrono::steady_clock::time_point arrived;
    };
    struct ErrorReply {
        std::string code;
        std::string message;
    };
    struct Shutdown {};
    using Job = std::variant<Load, Begin, Audio, Stop, ErrorReply, Shutdown>;

    void onReadable();
    void handleFrame(const ipc::Frame& frame);
    void handleAudio(const ipc::Bytes& payload);
    void enqueue(Job job);
    void raiseDecoderPriority();
    void decodeLoop();
    void send(const ipc::WorkerMessage& message);
    void quit(int status);

    int fd_;
    QSocketNotifier* notifier_ = nullptr;
    ipc::FrameDecoder decoder_;
    ModelProvider* models_ = nullptr;
    std::mutex writeMutex_;

    // Dictation bookkeeping on the main thread.
    bool dictationOpen_ = false;
    DictationAudio audio_{maxDictationSamples};
    bool shuttingDown_ = false;
    // SORVANE_WORKER_TIMING set: one line per dictation on standard error with where the time between
    // dictation.stop and the transcript went.
    bool reportTiming_ = false;

    // The decoding thread and its queue.
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<Job> queue_;
    std::thread thread_;
    RecognizerOptions options_;
    std::unique_ptr<Recognizer> recognizer_; // used on the decoding thread only
};

} // namespace sorvane::worker
