/*
 * Runs the speech worker and turns its messages into model status and dictation results. A
 * dictation goes through begin(), the returned audio sink and then finish() or cancel(); handle()
 * takes the worker's answer and settle() passes it to the waiting finish(). outstanding_ counts
 * the replies still owed and discards_ those to be thrown away. A worker that fails or stays
 * silent goes through workerDied(), which restarts it after a growing delay. A model change runs a
 * second worker beside the first until promoteWhenIdle() swaps them.
 */
#include "app/speech/ASRService.h"

#include "core/settings/AppPaths.h"
#include "platform/Log.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <limits>
#include <qcoro/qcorotimer.h>
#include <system_error>

namespace sorvane::app {

using namespace std::chrono_literals;
using ipc::AppMessage;
using ipc::ModelStatus;
using ipc::WorkerMessage;
using platform::systemLog;

namespace {

// A one-shot completion a coroutine can wait for: the first fire() ends the wait (resuming the
// waiter from the event loop, never inline), later ones do nothing.
struct OneShot {
    bool fired = false;
    // Holds one waiter: a second await on the same shot would overwrite the handle, and the first
    // coroutine would never resume.
    std::coroutine_handle<> waiter;

    void fire() {
        if (fired) return;
        fired = true;
        // The timer has no context object, so the coroutine is resumed even if the service is gone
        // by then; it has to check that itself before it touches a member.
        if (auto h = std::exchange(waiter, {})) QTimer::singleShot(0, [h] { h.resume(); });
    }
};

// Await it as a named local, never as a braced temporary: GCC 12 destroys the members of an awaited
// aggregate temporary twice, which drops the shared count twice.
struct OneShotAwaiter {
    std::shared_ptr<OneShot> shot;
    bool await_ready() const noexcept { return shot->fired; }
    void await_suspend(std::coroutine_handle<> h) noexcept { shot->waiter = h; }
    void await_resume() const noexcept {}
};

// "1.0", "2.0", "30.0": at least one fractional digit.
QString seconds(double value) {
    QString text = QString::number(value, 'g', 15);
    if (!text.contains('.') && !text.contains('e')) text += ".0";
    return text;
}

} // namespace

// The answer owed to one finish() call. The first resolve() wins, and it stores the result before
// firing, so the woken coroutine can read it without a test.
struct ASRService::Pending {
    std::shared_ptr<OneShot> shot = std::make_shared<OneShot>();
    std::optional<Result> result;

    void resolve(Result r) {
        if (result) return;
        result = std::move(r);
        shot->fire();
    }
};

// A negative length counts as zero. With perAudioSecond at 0.5, ten seconds of audio would add
// 5,000 ms to the fixed part.
std::chrono::milliseconds ASRService::ReplyDeadline::after(double audioSeconds) const {
    return fixed + std::chrono::milliseconds(std::llround(std::max(0.0, audioSeconds) * perAudioSecond * 1000));
}

// utf8_ is filled from text(), which reads the other three members, so those must be declared
// before it in the class.
ASRError::ASRError(Case c, QString code, QString message)
    : case_(c), code_(std::move(code)), message_(std::move(message)), utf8_(text().toStdString()) {}

ASRError ASRError::worker(QString code, QString message) {
    return ASRError(Case::worker, std::move(code), std::move(message));
}

QString ASRError::text() const {
    switch (case_) {
    case Case::worker:
        return message_ + " [" + code_ + "]";
    case Case::notReady:
        return QStringLiteral("The speech model isn't ready yet.");
    case Case::busy:
        return QStringLiteral("Still finishing the previous dictation.");
    case Case::workerRestarted:
        return QStringLiteral("The speech engine restarted. Please try again.");
    }
    return {};
}

ASRService::ASRService(std::optional<std::filesystem::path> homeDir, HostFactory makeHost, QObject* parent)
    : QObject(parent), homeDir_(homeDir ? *homeDir : core::AppPaths::home()), makeHost_(std::move(makeHost)) {
    // Holds the readiness last announced; publish() and setRestarting() compare with it, so
    // isReadyChanged goes out only on a real change.
    wasReady_ = isReady();
}

ASRService::~ASRService() {
    for (const auto& host : {worker_, switching_}) {
        if (!host) continue;
        // The callbacks capture this, so they are cleared before stop() to keep late messages from
        // reaching an object being destroyed.
        host->onMessage = nullptr;
        host->onFailure = nullptr;
        host->stop();
    }
}

QString ASRService::modelState() const {
    return QString::fromUtf8(ModelStatus::rawValue(status_.state));
}

bool ASRService::isReady() const {
    return status_.state == ModelStatus::State::ready && !restarting_;
}

// Does nothing while there is a worker. The order matters: listenToCurrent() works on worker_, and
// the callbacks must be in place before the host starts, or its first message could be missed.
void ASRService::start() {
    if (worker_) return;
    worker_ = makeHost_();
    listenToCurrent();
    worker_->start(homeDir_, model_);
}

void ASRService::listenToCurrent() {
    // The host owns these callbacks, so a shared pointer captured in them would be a cycle and
    // keep a retired worker alive.
    std::weak_ptr<WorkerHost> weak = worker_;
    // Only the current worker is listened to; a retired one may still deliver a last message.
    worker_->onMessage = [this, weak](const WorkerMessage& message) {
        if (auto h = weak.lock(); h && h == worker_) handle(message);
    };
    worker_->onFailure = [this, weak](const std::string& reason) {
        if (auto h = weak.lock(); h && h == worker_) workerDied(QString::fromStdString(reason));
    };
}

void ASRService::useModel(const WorkerModel& model) {
    if (model == model_) {
        endSwitch();
        return;
    }
    if (!worker_ && !restarting_) { // not started, or stopped for good: the next start uses it
        endSwitch();
        model_ = model;
        return;
    }
    // After a failed switch switching_ is null, so choosing the same model again gets past this
    // line and starts over.
    if (switching_ && model == switchModel_) return;
    endSwitch();
    switchModel_ = model;
    startSwitch();
}

void ASRService::startSwitch() {
    auto host = makeHost_();
    switching_ = host;
    std::weak_ptr<WorkerHost> weak = host;
    host->onMessage = [this, weak](const WorkerMessage& message) {
        if (auto h = weak.lock(); h && h == switching_) handleSwitch(message);
    };
    host->onFailure = [this, weak](const std::string& reason) {
        if (auto h = weak.lock(); !h || h != switching_) return;
        systemLog("Sorvane: the worker bringing in the new model failed: " + QString::fromStdString(reason));
        switching_->stop();
        switching_ = nullptr;
        switchStatus_ = ModelStatus{ModelStatus::State::error, std::nullopt,
                                    "The speech engine stopped while it prepared the model."};
        emit switchStatusChanged();
    };
    // Set before start(), so that it cannot overwrite a status the new worker sends early.
    switchStatus_ = ModelStatus{ModelStatus::State::loading, 0.0};
    emit switchStatusChanged();
    host->start(homeDir_, switchModel_);
}

void ASRService::handleSwitch(const WorkerMessage& message) {
    const auto* s = std::get_if<WorkerMessage::ModelsStatus>(&message.value);
    if (!s) return; // it takes no dictations
    switchStatus_ = s->status;
    emit switchStatusChanged();
    if (s->status.state == ModelStatus::State::error) {
        switching_->stop(); // keeps the error shown; retry() starts it again
        switching_ = nullptr;
        return;
    }
    promoteWhenIdle();
}

void ASRService::promoteWhenIdle() {
    if (!switching_ || !switchStatus_ || switchStatus_->state != ModelStatus::State::ready) return;
    if (recording_ || outstanding_ > 0) return; // settle() comes back here
    // Works from the inside out: with A serving and B ready, B leaves switching_ and enters
    // worker_, and A comes out as old.
    std::shared_ptr<WorkerHost> old = std::exchange(worker_, std::exchange(switching_, nullptr));
    model_ = switchModel_;
    listenToCurrent();
    // Copied because the next line destroys the original, which publish() still needs.
    const ModelStatus ready = *switchStatus_;
    switchStatus_.reset();
    emit switchStatusChanged();
    restartDelay_ = 1.0;
    publish(ready);
    if (old) {
        // The lambda takes its values as parameters, which are copied into the coroutine's frame;
        // captures would die with the lambda at the end of this block while the coroutine is still
        // waiting.
        auto retiring = [](ASRService* self, std::shared_ptr<WorkerHost> host) -> QCoro::Task<> {
            co_await self->retire(host);
            host->stop();
        };
        retiring(this, std::move(old));
    }
}

// Silences the second worker before stopping it, so that calling off a switch is not reported as a
// failure. It clears a shown error as well but keeps switchModel_, which retry() relies on when it
// calls startSwitch() right after.
void ASRService::endSwitch() {
    if (switching_) {
        switching_->onMessage = nullptr;
        switching_->onFailure = nullptr;
        switching_->stop();
        switching_ = nullptr;
    }
    if (switchStatus_) {
        switchStatus_.reset();
        emit switchStatusChanged();
    }
}

QString ASRService::switchState() const {
    return switchStatus_ ? QString::fromUtf8(ModelStatus::rawValue(switchStatus_->state)) : QString();
}

QString ASRService::switchMessage() const {
    return switchStatus_ ? QString::fromStdString(switchStatus_->message.value_or("")) : QString();
}

void ASRService::send(AppMessage message) {
    if (worker_) worker_->send(ipc::AppMessages::frame(message));
}

// The status is stored before either signal, so slots read the new one. Readiness is compared
// separately because it also depends on restarting_.
void ASRService::publish(ModelStatus status) {
    const bool changed = !(status == status_);
    status_ = std::move(status);
    if (changed) emit modelStatusChanged();
    if (isReady() != wasReady_) {
        wasReady_ = isReady();
        emit isReadyChanged();
    }
}

void ASRService::setRestarting(bool value) {
    if (restarting_ == value) return;
    restarting_ = value;
    emit restartingChanged();
    if (isReady() != wasReady_) {
        wasReady_ = isReady();
        emit isReadyChanged();
    }
}

QCoro::Task<AudioSink> ASRService::begin() {
    QPointer<ASRService> self(this);
    if (!isReady() || !worker_) throw ASRError::notReady();
    const std::shared_ptr<WorkerHost> host = worker_;
    lostRecording_ = false;
    // Wait up to 2 s for the reply still owed for the previous dictation.
    for (int i = 0; i < 40 && outstanding_ > 0; ++i) {
        // Forty waits of 50 ms make up the 2 s. The service can be destroyed during any of them,
        // so self is tested before a member is read again.
        co_await QCoro::sleepFor(50ms);
        if (!self) throw ASRError::notReady();
    }
    if (outstanding_ != 0) throw ASRError::busy();
    // The worker may have died while we waited; a dictation is only opened on the current one.
    if (worker_ != host) throw ASRError::notReady();
    send(AppMessage::dictationStart);
    recording_ = true;
    // A new counter for each dictation: a sink kept from an earlier one goes on adding to its own
    // and cannot lengthen this one's deadline.
    audioBytes_ = std::make_shared<std::atomic<std::int64_t>>(0);
    // The sink holds the worker it was opened on, not the service, so late chunks go to that
    // worker and never to its replacement.
    co_return [host, bytes = audioBytes_](std::span<const std::uint8_t> chunk) {
        if (chunk.empty()) return;
        *bytes += static_cast<std::int64_t>(chunk.size());
        host->send(ipc::Framing::encode(ipc::FrameKind::audio, chunk));
    };
}

QCoro::Task<QString> ASRService::finish() {
    // Tested first, because a failure has already cleared recording_ and the next check would
    // report notReady instead of the restart. One report uses the flag up.
    if (lostRecording_) {
        lostRecording_ = false;
        throw ASRError::workerRestarted();
    }
    if (!recording_ || !worker_) throw ASRError::notReady();
    recording_ = false;
    ++outstanding_;
    send(AppMessage::dictationStop);
    auto pending = std::make_shared<Pending>();
    pending_ = pending;
    // 16 kHz mono 16-bit PCM: 32,000 bytes a second.
    const auto deadline = replyDeadline_.after(static_cast<double>(audioBytes_->load()) / 32000.0);
    std::weak_ptr<Pending> waiting = pending;
    std::weak_ptr<WorkerHost> host = worker_;
    QTimer::singleShot(deadline, this, [this, waiting, host, deadline] {
        const auto p = waiting.lock();
        if (!p || p != pending_ || host.lock() != worker_) return; // answered, or the worker is gone
        workerDied(QStringLiteral("no transcript within %1 s").arg(seconds(deadline.count() / 1000.0)));
    });
    OneShotAwaiter replied{pending->shot}; // named: see OneShotAwaiter
    co_await replied;
    // settle() and stopWorker() empty pending_ before they resolve it, so the local pointer is
    // what keeps the result alive. No member is touched after the wait.
    if (auto* error = std::get_if<ASRError>(&*pending->result)) throw *error;
    co_return std::get<QString>(*pending->result);
}

void ASRService::cancel() {
    if (!recording_ || !worker_) return;
    recording_ = false;
    // The worker still answers the stop, so its reply is both owed and marked for discarding: the
    // two counters go from 0 to 1, and settle() takes them back to 0 without waking anyone.
    ++outstanding_;
    ++discards_;
    send(AppMessage::dictationStop);
}

void ASRService::handle(const WorkerMessage& message) {
    if (const auto* s = std::get_if<WorkerMessage::ModelsStatus>(&message.value)) {
        // A worker that got as far as ready ends the run of failures, so the next restart waits 1
        // s again.
        if (s->status.state == ModelStatus::State::ready) restartDelay_ = 1.0;
        publish(s->status);
    } else if (const auto* t = std::get_if<WorkerMessage::TranscriptFinal>(&message.value)) {
        // Replaced before settle(), so that the finish() it wakes finds the breaks of its own
        // transcript.
        lastSoftBreaks_.clear();
        for (const std::int64_t offset : t->softBreaks)
            if (offset >= 0 && offset <= std::numeric_limits<std::int32_t>::max())
                lastSoftBreaks_.push_back(static_cast<std::int32_t>(offset));
        settle(QString::fromStdString(t->text));
    } else if (const auto* e = std::get_if<WorkerMessage::Error>(&message.value)) {
        const QString code = QString::fromStdString(e->code);
        const QString text = QString::fromStdString(e->message);
        // Reaching the length limit is not a reply, so it settles nothing and leaves outstanding_
        // as it is.
        if (code == QLatin1String("AUDIO_TOO_LONG")) {
            systemLog("Sorvane: " + text);
            if (recording_ && onAudioLimit) onAudioLimit();
        } else if (outstanding_ > 0) {
            settle(ASRError::worker(code, text));
        } else {
            systemLog("Sorvane: worker error " + code + ": " + text);
        }
    }
}

void ASRService::settle(Result result) {
    if (outstanding_ < 1) return;
    --outstanding_;
    if (discards_ >= 1) {
        --discards_; // the reply of a cancelled dictation
        return;
    }
    if (auto pending = std::exchange(pending_, nullptr)) pending->resolve(std::move(result));
    // Queued, because the swap replaces worker callbacks and should not happen inside the one that
    // led here.
    if (switching_) QTimer::singleShot(0, this, [this] { promoteWhenIdle(); });
}

QCoro::Task<> ASRService::stopWorker() {
    // A QCoro task runs at once up to its first wait, so the caller gets control back with worker_
    // empty, the counters at zero and a waiting finish() already failed; only the old worker's
    // shutdown is left to await.
    std::shared_ptr<WorkerHost> old = std::exchange(worker_, nullptr);
    recording_ = false;
    outstanding_ = 0;
    discards_ = 0;
    if (auto pending = std::exchange(pending_, nullptr)) pending->resolve(ASRError::workerRestarted());
    if (!old) co_return;
    co_await retire(old);
    old->stop();
}

QCoro::Task<> ASRService::retire(std::shared_ptr<WorkerHost> host) {
    // Three events can end the wait: the stopped message, a failure, or 2 s without either. The
    // first one counts. No member is used after the wait, so it may outlast the service.
    auto done = std::make_shared<OneShot>();
    host->onMessage = [done](const WorkerMessage& message) {
        if (std::holds_alternative<WorkerMessage::WorkerStopped>(message.value)) done->fire();
    };
    host->onFailure = [done](const std::string&) { done->fire(); };
    host->send(ipc::AppMessages::frame(AppMessage::workerShutdown));
    QTimer::singleShot(2000, [done] { done->fire(); });
    OneShotAwaiter stopped{done}; // named: see OneShotAwaiter
    co_await stopped;
}

void ASRService::workerDied(const QString& reason) {
    systemLog("Sorvane: worker failed: " + reason + "; restarting in " + seconds(restartDelay_) + "s");
    const bool wasRecording = recording_;
    QCoro::Task<> stopped = stopWorker();
    if (wasRecording) {
        // Set before the callback, so a finish() called from there already reports the restart.
        lostRecording_ = true;
        if (onRecordingLost) onRecordingLost();
    }
    setRestarting(true);
    publish({ModelStatus::State::loading, 0.0, std::nullopt});
    const double delay = restartDelay_;
    // From 1 s, failures in a row wait 1, 2, 4, 8, 16 and then 30 s, as 32 is capped.
    restartDelay_ = std::min(2 * delay, 30.0);
    restartAfter(std::move(stopped), delay);
}

QCoro::Task<> ASRService::restartAfter(QCoro::Task<> stopped, double delay) {
    QPointer<ASRService> self(this);
    co_await std::move(stopped);
    // The delay begins once the old worker has stopped, so the shutdown time comes on top of it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(std::llround(delay * 1000)));
    if (!self) co_return;
    setRestarting(false);
    ++restartCount_;
    emit restartCountChanged();
    start();
}

void ASRService::pauseDownload() {
    // While a second worker is bringing in a model, the request is for its download, and the
    // serving worker is left alone.
    if (switching_) {
        if (switchStatus_ && switchStatus_->state == ModelStatus::State::downloading)
            switching_->send(ipc::AppMessages::frame(AppMessage::modelsPause));
        return;
    }
    if (status_.state == ModelStatus::State::downloading && worker_) send(AppMessage::modelsPause);
}

void ASRService::resumeDownload() {
    if (switching_) {
        if (switchStatus_ && switchStatus_->state == ModelStatus::State::paused)
            switching_->send(ipc::AppMessages::frame(AppMessage::modelsResume));
        return;
    }
    if (status_.state == ModelStatus::State::paused && worker_) send(AppMessage::modelsResume);
}

void ASRService::retry() {
    if (switchStatus_ && switchStatus_->state == ModelStatus::State::error) { // the switch failed
        endSwitch();
        startSwitch();
        return;
    }
    QCoro::Task<> stopped = stopWorker();
    publish({ModelStatus::State::loading, 0.0, std::nullopt});
    startWhenStopped(std::move(stopped));
}

QCoro::Task<> ASRService::startWhenStopped(QCoro::Task<> stopped) {
    QPointer<ASRService> self(this);
    co_await std::move(stopped);
    if (self) start();
}

void ASRService::deleteModel(bool redownload) {
    endSwitch();
    QCoro::Task<> stopped = stopWorker();
    if (redownload)
        publish({ModelStatus::State::loading, 0.0, std::nullopt});
    else
        publish({ModelStatus::State::error, std::nullopt, "Model deleted. Download it again to dictate."});
    deleteWhenStopped(std::move(stopped), redownload);
}

QCoro::Task<> ASRService::deleteWhenStopped(QCoro::Task<> stopped, bool redownload) {
    QPointer<ASRService> self(this);
    // Worked out before the wait, since the service may be gone after it; the deletion then still
    // goes ahead, but no new worker is started.
    const std::filesystem::path models = modelsDir();
    co_await std::move(stopped);
    std::error_code ignored;
    std::filesystem::remove_all(models, ignored);
    if (self && redownload) start();
}

std::int64_t ASRService::modelDiskUsage() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::int64_t total = 0;
    // A folder that cannot be opened sets ec, so the loop is not entered and the result is 0. An
    // error on the way ends the walk with the sum so far.
    fs::recursive_directory_iterator it(modelsDir(), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code sizeError;
        // Links are not followed: only regular files below the folder count.
        if (!it->is_regular_file(sizeError) || it->is_symlink(sizeError)) continue;
        const auto size = it->file_size(sizeError);
        // On an error file_size() returns the largest possible value, so a file that vanished
        // meanwhile must be left out of the sum.
        if (!sizeError) total += static_cast<std::int64_t>(size);
    }
    return total;
}

} // namespace sorvane::app
