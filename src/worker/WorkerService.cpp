/*
 * Connects the application's socket to the speech recognizer with two threads. The main thread's
 * event loop reads frames, tracks whether a dictation is open and turns commands and audio into
 * jobs; the decoding thread takes them from queue_ in order and alone touches recognizer_. Replies
 * that must keep their order travel through the queue, while model states and the length warning
 * are sent straight from where they arise. Both threads write to the socket, so send() holds a
 * lock for a whole frame. The process ends through quit() on the main thread.
 */
#include "worker/WorkerService.h"

#include "worker/DecodePriority.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sorvane::worker {

using ipc::AppMessage;
using ipc::ModelStatus;
using ipc::WorkerMessage;

namespace {

// The bytes a model takes on disk: its file, or every file below its folder.
std::int64_t bytesOnDisk(const std::filesystem::path& model) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A path that does not exist is no directory either: its size cannot be read and 0 is
    // returned.
    if (!fs::is_directory(model, error)) {
        const auto size = fs::file_size(model, error);
        return error ? 0 : std::int64_t(size);
    }
    std::int64_t total = 0;
    // An error in the walk itself ends it, and the sum so far is returned.
    for (auto it = fs::recursive_directory_iterator(model, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Kept apart from the walk's error, so a file whose size cannot be read is left out
        // without stopping the loop.
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError) total += std::int64_t(size);
        }
    }
    return total;
}

} // namespace

WorkerService::WorkerService(int channelFd, ModelProvider::Config models, RecognizerOptions options,
                             QObject* parent)
    : QObject(parent), fd_(channelFd), reportTiming_(std::getenv("SORVANE_WORKER_TIMING") != nullptr),
      options_(std::move(options)) {
    // Writes from this side block until the host takes them; reads are driven by the event loop.
    const int flags = fcntl(fd_, F_GETFL);
    // send() relies on this: on a non-blocking socket a full buffer would look like a lost
    // application and cut a frame short. Reading passes MSG_DONTWAIT instead.
    if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    models_ = new ModelProvider(
        std::move(models),
        [this](const ModelStatus& status) { send(WorkerMessage{WorkerMessage::ModelsStatus{status}}); },
        [this](const std::filesystem::path& folder) { enqueue(Load{folder}); }, this);
    // Started here and not in the initializer list: options_ and recognizer_ are declared after
    // thread_ and must exist before decodeLoop() uses them.
    thread_ = std::thread([this] {
        raiseDecoderPriority();
        decodeLoop();
    });
}

WorkerService::~WorkerService() {
    {
        std::lock_guard lock(queueMutex_);
        // Waiting jobs are dropped, so the join below waits for at most the job in hand. If the
        // thread has already ended after a shutdown command, the join returns at once.
        queue_.clear();
        queue_.push_back(Shutdown{});
    }
    queueReady_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void WorkerService::start() {
    // Nothing is read before this, so the application's commands wait in the socket until start()
    // is called and the event loop runs.
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WorkerService::onReadable);
    models_->start();
}

void WorkerService::quit(int status) {
    // A closed socket stays readable; without this the notifier would keep firing until the event
    // loop has ended.
    if (notifier_) notifier_->setEnabled(false);
    QCoreApplication::exit(status);
}

void WorkerService::onReadable() {
    std::uint8_t buffer[64 * 1024];
    // One read per activation is enough: whatever does not fit the buffer leaves the socket
    // readable and the notifier fires again.
    const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) {
        // Nothing to read after all, or a signal came in between: the next activation tries again.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        quit(1);
        return;
    }
    if (n == 0) { // the application closed the channel
        // A closed channel is a normal end with status 0; a failed read or a broken stream ends
        // with 1.
        quit(0);
        return;
    }
    std::vector<ipc::Frame> frames;
    try {
        frames = decoder_.push(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
    } catch (const ipc::FramingError& e) {
        // The stream cannot be resynchronised; the host sees the channel close and reports it.
        std::fprintf(stderr, "sorvane-worker: unreadable frame from the application: %s\n", e.what());
        quit(1);
        return;
    }
    // One read can complete several frames or none; they are handled in the order they came.
    for (const auto& frame : frames)
        handleFrame(frame);
}

void WorkerService::handleFrame(const ipc::Frame& frame) {
    // Nothing is queued for frames after the shutdown command, so its job stays the last one and
    // worker.stopped follows the earlier replies.
    if (shuttingDown_) return;
    if (frame.kind == ipc::FrameKind::audio) {
        handleAudio(frame.payload);
        return;
    }
    const auto message = ipc::AppMessages::decode(frame.payload);
    if (!message) return; // unknown or malformed commands are ignored
    switch (*message) {
    case AppMessage::dictationStart:
        // A start while a dictation is open begins anew: the sample count is reset here, and the
        // queued Begin makes the recognizer drop what it had.
        dictationOpen_ = true;
        audio_.reset();
        enqueue(Begin{});
        break;
    case AppMessage::dictationStop:
        if (!dictationOpen_) {
            // Queued rather than sent at once, so that it cannot overtake the reply to an earlier
            // stop that is still being decoded.
            enqueue(ErrorReply{"NO_DICTATION", "dictation.stop arrived without a dictation.start"});
            break;
        }
        dictationOpen_ = false;
        // The time of arrival goes along, so the timing line can tell how long the stop waited
        // behind queued audio.
        enqueue(Stop{std::chrono::steady_clock::now()});
        break;
    case AppMessage::workerShutdown:
        shuttingDown_ = true;
        enqueue(Shutdown{});
        break;
    case AppMessage::modelsPause:
        // Pausing and resuming act on the main thread at once, without waiting for the decoder.
        models_->pause();
        break;
    case AppMessage::modelsResume:
        models_->resume();
        break;
    }
}

void WorkerService::handleAudio(const ipc::Bytes& payload) {
    // Audio before a start or after a stop belongs to no dictation and is dropped.
    if (!dictationOpen_) return;
    auto accepted = audio_.accept(payload);
    // Sent from the main thread at once, so it may arrive before replies to jobs that still wait.
    // The dictation stays open, and its stop is answered as usual.
    if (accepted.limitReachedNow)
        send(WorkerMessage{WorkerMessage::Error{
            "AUDIO_TOO_LONG",
            "The dictation is longer than 900 seconds; only the first 900 seconds are used."}});
    // Frames that add no samples, as when the limit is already used up, make no job.
    if (!accepted.samples.empty()) enqueue(Audio{std::move(accepted.samples)});
}

void WorkerService::enqueue(Job job) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(job));
    }
    // Notified after the lock is released, so the woken thread can take it straight away.
    queueReady_.notify_one();
}

void WorkerService::send(const WorkerMessage& message) {
    const ipc::Bytes frame = message.frame();
    // Held until the whole frame is out: the socket may take it in parts, and a frame from the
    // other thread in between would garble the stream.
    std::lock_guard lock(writeMutex_);
    std::size_t done = 0;
    while (done < frame.size()) {
        // MSG_NOSIGNAL turns a write to a closed channel into an error return; the SIGPIPE would
        // otherwise end the process.
        const ssize_t n = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return; // the application is gone; the read side ends the process
        }
        done += static_cast<std::size_t>(n);
    }
}

void WorkerService::raiseDecoderPriority() {
    // The user waits for this thread at every stop: it asks for an audio thread's priority.
    if (const auto nice = DecodePriority::raiseCallingThread()) {
        if (reportTiming_) std::fprintf(stderr, "sorvane-worker: the decoder runs at nice %d\n", *nice);
        return;
    }
    // The thread's id must be taken here, on the decoding thread; the queued call runs on the main
    // thread. It is only posted, so decoding starts without waiting for the outcome.
    const pid_t self = DecodePriority::callingThread();
    const bool report = reportTiming_;
    QMetaObject::invokeMethod(
        this, [self, report] { DecodePriority::askRealtimeKit(self, report); }, Qt::QueuedConnection);
}

void WorkerService::decodeLoop() {
    while (true) {
        Job job;
        bool moreAudio = false;
        {
            std::unique_lock lock(queueMutex_);
            // The condition is checked before sleeping too, so a job queued before the thread got
            // here is not missed. The lock ends with this block, so new jobs can be queued during
            // a decode.
            queueReady_.wait(lock, [this] { return !queue_.empty(); });
            job = std::move(queue_.front());
            queue_.pop_front();
            // Tells feed() whether the very next job is more audio; a Stop or Begin at the front
            // gives false.
            moreAudio = !queue_.empty() && std::holds_alternative<Audio>(queue_.front());
        }
        if (auto* load = std::get_if<Load>(&job)) {
            try {
                // The old recognizer is freed only once the new one has been opened, so for a
                // while both can be in memory.
                recognizer_ = openRecognizer(load->model, options_);
                const ModelDescription model = recognizer_->description();
                ModelStatus ready{ModelStatus::State::ready, std::nullopt, std::nullopt};
                ready.model = ipc::ModelInfo{model.name, model.engine, bytesOnDisk(load->model), model.languages};
                send(WorkerMessage{WorkerMessage::ModelsStatus{ready}});
            } catch (const std::exception& e) {
                // Also drops a model that was working before, so that the state reported matches
                // what the next stop is told.
                recognizer_.reset();
                send(WorkerMessage{WorkerMessage::ModelsStatus{ModelStatus{
                    ModelStatus::State::error, std::nullopt,
                    "The speech model in " + load->model.string() + " could not be loaded (" + e.what() +
                        "). Delete it so that Sorvane fetches the model again."}}});
            }
        } else if (std::holds_alternative<Begin>(job)) {
            // Without a model, Begin and Audio pass without effect; the Stop after them gets the
            // error reply.
            if (recognizer_) recognizer_->begin();
        } else if (auto* audio = std::get_if<Audio>(&job)) {
            if (recognizer_) recognizer_->feed(audio->samples, moreAudio);
        } else if (auto* stop = std::get_if<Stop>(&job)) {
            if (!recognizer_) {
                send(WorkerMessage{
                    WorkerMessage::Error{"MODEL_NOT_READY", "The speech model is not ready yet."}});
                // Each way through this branch sends one reply, here the error, and the loop goes
                // on to the next job.
                continue;
            }
            const auto picked = std::chrono::steady_clock::now();
            ShapedTranscript shaped;
            try {
                shaped = recognizer_->finish();
            } catch (const std::exception& e) {
                // A window that failed while the user spoke is reported here too, as finish()
                // throws the error it kept. The recognizer stays for the next dictation.
                send(WorkerMessage{WorkerMessage::Error{"DECODE_FAILED", e.what()}});
                continue;
            }
            const auto finished = std::chrono::steady_clock::now();
            send(WorkerMessage{WorkerMessage::TranscriptFinal{shaped.text, shaped.softBreaks}});
            if (reportTiming_) {
                const auto ms = [](auto from, auto to) {
                    return std::chrono::duration<double, std::milli>(to - from).count();
                };
                // The first number is the wait from the stop's arrival until this thread took it
                // up, the last the time to write the transcript; the recognizer's own times stand
                // between them.
                std::fprintf(stderr, "Sorvane: worker timing audio-behind=%.1f %s send=%.1f\n",
                             ms(stop->arrived, picked), recognizer_->finishTimes().c_str(),
                             ms(finished, std::chrono::steady_clock::now()));
            }
        } else if (auto* error = std::get_if<ErrorReply>(&job)) {
            send(WorkerMessage{WorkerMessage::Error{error->code, error->message}});
        } else if (std::holds_alternative<Shutdown>(job)) {
            // This thread's last message: the jobs queued before it have been answered by now.
            send(WorkerMessage{WorkerMessage::WorkerStopped{}});
            // The notifier and the event loop belong to the main thread, so quit() is posted
            // there. This thread then returns, and the destructor joins it.
            QMetaObject::invokeMethod(
                this, [this] { quit(0); }, Qt::QueuedConnection);
            return;
        }
    }
}

} // namespace sorvane::worker
