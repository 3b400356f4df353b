#include "app/dictation/DictationController.h"

#include "platform/Log.h"

#include <QElapsedTimer>
#include <QPointer>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace sorvane::app {

using core::InsertionOutcome;
using Case = core::DictationState::Case;

namespace {

// Lets a started coroutine run on without waiting for it: a task given up runs to its end and then frees
// itself. Every such coroutine catches its own failures.
void spawn(QCoro::Task<>&& task) {
    QCoro::Task<> released = std::move(task);
}

} // namespace

// Audio captured before the dictation is open on the speech service: kept in order, then handed to the
// dictation's sink, and from then on passed straight through. Called from the audio thread and the main
// thread, hence the lock.
class DictationController::HeldAudio {
public:
    void take(const ipc::Bytes& pcm) {
        if (firstAt_.load(std::memory_order_relaxed) == 0)
            firstAt_.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                           std::memory_order_relaxed);
        std::lock_guard lock(mutex_);
        if (sink_)
            sink_(pcm);
        else
            held_.push_back(pcm);
    }
    void open(AudioSink sink) {
        std::lock_guard lock(mutex_);
        for (const auto& pcm : held_)
            sink(pcm);
        held_.clear();
        sink_ = std::move(sink);
    }

    // When the first captured audio arrived (steady clock, nanoseconds since its epoch), 0 before.
    long long firstAt() const { return firstAt_.load(std::memory_order_relaxed); }

private:
    std::atomic<long long> firstAt_{0};
    std::mutex mutex_;
    std::vector<ipc::Bytes> held_;
    AudioSink sink_;
};

DictationController::DictationController(Services services, QObject* parent)
    : DictationController(std::move(services), Timing{}, parent) {}

DictationController::DictationController(Services services, Timing timing, QObject* parent)
    : QObject(parent), services_(std::move(services)), timing_(std::move(timing)), recorder_(services_.audio),
      keyMonitor_(std::make_unique<DictationKeyMonitor>(std::move(services_.keyboard))) {
    keyMonitor_->onEvent = [this](DictationKeyMonitor::Event event) { handle(event); };
    connect(&services_.delivery, &TranscriptDelivery::learned, this, &DictationController::announce);
    services_.asr.onAudioLimit = [this] {
        QMetaObject::invokeMethod(
            this, [this] { spawn(stopAndInsert()); }, Qt::QueuedConnection);
    };
    services_.asr.onRecordingLost = [this] {
        QMetaObject::invokeMethod(
            this, [this] { recordingLost(); }, Qt::QueuedConnection);
    };

    // The displays, the start sound and the maximum length have durations: precise timers (a coarse one
    // may fire 5 % early).
    for (QTimer* timer : {&hideTimer_, &startSoundTimer_, &maxLengthTimer_})
        timer->setTimerType(Qt::PreciseTimer);
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        if (state_ == shown_) setState(State::idle());
    });
    startSoundTimer_.setSingleShot(true);
    connect(&startSoundTimer_, &QTimer::timeout, this, [this] {
        if (state_.which == Case::listening) playSound("tink");
    });
    maxLengthTimer_.setSingleShot(true);
    connect(&maxLengthTimer_, &QTimer::timeout, this, [this] { spawn(stopAndInsert()); });
}

DictationController::~DictationController() {
    // The recorder's tap posts to this object from the audio thread: stop it while everything is alive.
    recorder_.stopEngine();
    services_.asr.onAudioLimit = nullptr;
    services_.asr.onRecordingLost = nullptr;
}

double DictationController::maximumLength() {
    static const double seconds = [] {
        // The whole value must be a finite number: "12.5" gives 12.5 seconds, while "60s", "inf"
        // or an empty value falls back to 898.
        if (const char* value = std::getenv("SORVANE_MAX_SECONDS")) {
            char* end = nullptr;
            const double parsed = std::strtod(value, &end);
            if (end != value && *end == '\0' && std::isfinite(parsed)) return parsed;
        }
        return 898.0;
    }();
    return seconds;
}

// `output_` is declared before `muter_` and so destroyed after it, which keeps the device alive as
// long as the muter built on it. `finishRecording()` calls this even with muting turned off, so
// the first dictation that ends creates both.
core::MediaMuter& DictationController::muter() {
    if (!muter_) {
        output_ = services_.makeOutput();
        muter_ = std::make_unique<core::MediaMuter>(*output_, services_.settings.defaults());
    }
    return *muter_;
}

// False when the key was never pressed. The limit itself is outside: with a window of 250 ms, 249
// ms counts and 250 ms does not.
bool DictationController::isWithin(std::chrono::milliseconds window) const {
    return pressedAt_ && timing_.clock() - *pressedAt_ < window;
}

void DictationController::handle(DictationKeyMonitor::Event event) {
    const bool hold = services_.settings.dictationKeyMode() == core::DictationKeyMode::hold;
    switch (event) {
    case DictationKeyMonitor::Event::pressed:
        pressedAt_ = timing_.clock();
        if (!state_.isActive()) destination_ = Destination::focusedField;
        if (hold || !state_.isActive())
            spawn(startListening()); // returns at once while a dictation is under way
        else if (state_.which == Case::listening)
            spawn(stopAndInsert());
        return;
    case DictationKeyMonitor::Event::released:
        if (!hold) return;
        if (state_.which == Case::listening) {
            if (isWithin(timing_.quickRelease))
                cancel(CancelDisplay::silent);
            else
                spawn(stopAndInsert());
        } else if (state_.which == Case::starting) {
            releaseWhileStarting_ = true;
        }
        return;
    case DictationKeyMonitor::Event::escape:
        if (!state_.isActive()) return;
        finishRecording();
        services_.asr.cancel();
        show(State::cancelled(), timing_.cancelled);
        return;
    case DictationKeyMonitor::Event::chord:
        if (!isWithin(timing_.chordWindow)) return;
        if (state_.which == Case::listening) {
            cancel(CancelDisplay::silent);
        } else if (state_.which == Case::starting) {
            releaseWhileStarting_ = true;
            cancelWhenStarted_ = true;
        }
        return;
    }
}

void DictationController::toggle(Destination destination) {
    if (state_.which == Case::listening) {
        spawn(stopAndInsert());
        return;
    }
    if (state_.isActive()) return;
    destination_ = destination;
    spawn(startListening());
}

QString DictationController::notReadyMessage() const {
    switch (services_.asr.modelStatus().state) {
    case ipc::ModelStatus::State::downloading:
        return QStringLiteral("Downloading model…");
    case ipc::ModelStatus::State::error:
        return QStringLiteral("Speech model unavailable — see Settings");
    default:
        return services_.asr.restarting() ? QStringLiteral("Restarting speech engine…")
                                          : QStringLiteral("Model loading…");
    }
}

QCoro::Task<> DictationController::startListening() {
    if (state_.isActive()) co_return;
    hideTimer_.stop();
    if (!services_.asr.isReady()) {
        show(State::notReady(notReadyMessage().toStdString()), timing_.notReady);
        co_return;
    }

    // Starting from here on, before the first wait: a release or a chord that comes while the microphone
    // is asked for or the dictation opened is remembered, and a second start finds a dictation active.
    setState(State::starting());
    releaseWhileStarting_ = false;
    cancelWhenStarted_ = false;
    const std::uint64_t attempt = ++attempts_;
    QPointer<DictationController> self(this);
    // Whether this start is still the one under way (a cancel, or a cancel and a new start, may have come
    // while it waited).
    const auto current = [&] { return self && attempts_ == attempt && state_.which == Case::starting; };

    auto permission = AudioRecorder::requestPermission(services_.audio);
    const bool granted = co_await permission;
    if (!current()) co_return;
    if (!granted) {
        show(State::error(microphoneOff), timing_.error);
        co_return;
    }

    // The microphone records from now on; what it hears waits here until the dictation is open, so a word
    // spoken with the press is not lost to the worker's start.
    const auto held = std::make_shared<HeldAudio>();
    held_ = held;
    if (!recorder_.isRecording()) {
        try {
            const std::uint64_t recording = recordings_;
            recorder_.startRecording(
                services_.settings.inputDeviceUID(), [held](const ipc::Bytes& pcm) { held->take(pcm); },
                // The audio thread only posts: the level is smoothed on the main thread, and a level that
                // arrives after its recording ended is dropped.
                [this, recording](float level) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, recording, level] {
                            if (recording == recordings_ && state_.which == Case::listening)
                                setLevel(level_ * 0.5f + level * 0.5f);
                        },
                        Qt::QueuedConnection);
                },
                [this] {
                    QMetaObject::invokeMethod(
                        this, [this] { spawn(stopAndInsert()); }, Qt::QueuedConnection);
                });
        } catch (const std::exception& e) {
            services_.asr.cancel();
            show(State::error(e.what()), timing_.error);
            co_return;
        }
        emit captureStarted();
    }

    AudioSink sink;
    try {
        auto opening = services_.asr.begin();
        sink = co_await opening;
    } catch (const ASRError& e) {
        if (!current()) co_return;
        finishRecording();
        services_.asr.cancel();
        show(State::error(e.text().toStdString()), timing_.error);
        co_return;
    }
    if (!self) co_return;
    if (!current()) {
        // Cancelled while the dictation opened: the request just opened is given up as well.
        services_.asr.cancel();
        co_return;
    }
    held->open(std::move(sink));

    recordingDevice_ = recorder_.deviceName();
    listeningSince_ = core::Date::now();
    setState(State::listening(*listeningSince_));
    keyMonitor_->setCapturingEscape(true);
    startSoundTimer_.start(timing_.startSoundDelay);
    if (services_.settings.muteMediaWhileDictating()) muter().begin();
    maxLengthTimer_.start(timing_.maxLength.value_or(
        std::chrono::milliseconds(static_cast<long long>(maximumLength() * 1000))));

    if (releaseWhileStarting_) {
        // The key went up (or a chord came) before listening began; measured now, as listening begins.
        if (isWithin(timing_.quickRelease) || cancelWhenStarted_) {
            cancel(CancelDisplay::silent);
        } else {
            auto stopping = stopAndInsert();
            co_await stopping;
        }
    }
}

QCoro::Task<> DictationController::stopAndInsert() {
    if (state_.which != Case::listening) co_return;
    const core::Date now = core::Date::now();
    const double duration = now.sinceReferenceDate - listeningSince_.value_or(now).sinceReferenceDate;
    if (held_ && held_->firstAt() && pressedAt_)
        qCDebug(lcSorvaneTiming, "dictation timing: key press at %lld ns, first audio at %lld ns",
                static_cast<long long>(std::chrono::nanoseconds(pressedAt_->time_since_epoch()).count()),
                held_->firstAt());
    finishRecording();
    QElapsedTimer worker;
    worker.start();
    setState(State::transcribing());
    playSound("pop");

    QPointer<DictationController> self(this);
    QString transcript;
    try {
        auto finishing = services_.asr.finish();
        transcript = co_await finishing;
    } catch (const ASRError& e) {
        if (!self) co_return;
        show(State::error(e.text().toStdString()), timing_.error);
        co_return;
    }
    if (!self) co_return;
    auto delivering = services_.delivery.deliver(transcript, services_.asr.lastSoftBreaks(), destination_,
                                                 duration, static_cast<double>(worker.nsecsElapsed()) / 1e6);
    const std::optional<core::InsertionOutcome> outcome = co_await delivering;
    if (!self) co_return;
    if (!outcome) {
        show(State::nothingHeard(), timing_.nothingHeard);
        co_return;
    }
    switch (outcome->kind) {
    case core::InsertionOutcome::Case::copied:
        show(State::done(*outcome), timing_.copied);
        break;
    case core::InsertionOutcome::Case::unconfirmed:
        show(State::done(*outcome), timing_.unconfirmed);
        break;
    case core::InsertionOutcome::Case::inserted:
    case core::InsertionOutcome::Case::pasted:
        show(State::done(*outcome), timing_.inserted);
        break;
    }
}

void DictationController::cancel(CancelDisplay display) {
    if (!state_.isActive()) return;
    finishRecording();
    services_.asr.cancel();
    if (display == CancelDisplay::silent)
        setState(State::idle());
    else
        show(State::cancelled(), timing_.cancelled);
}

void DictationController::finishRecording() {
    ++recordings_; // levels still queued from this recording are dropped
    startSoundTimer_.stop();
    if (recorder_.isRecording()) recorder_.stopRecording();
    muter().end();
    maxLengthTimer_.stop();
    keyMonitor_->setCapturingEscape(false);
    setLevel(0);
}

// The service reported the loss itself, so unlike `cancel()` this sends it no cancel.
void DictationController::recordingLost() {
    if (state_.which != Case::listening) return;
    finishRecording();
    show(State::error(engineRestarted), timing_.error);
}

void DictationController::playSound(const char* name) {
    if (!services_.settings.sounds()) return;
    services_.sounds.play(name);
    emit soundPlayed(QString::fromLatin1(name));
}

void DictationController::announce(const core::LearnedCorrections::Entry& entry) {
    if (state_.isActive()) return; // a new dictation is under way
    show(State::learned(entry), timing_.learned);
}

void DictationController::undoLearned() {
    if (state_.which != Case::learned || !state_.entry) return;
    services_.delivery.forget(*state_.entry);
    setState(State::idle());
}

void DictationController::setState(State state) {
    // An equal state sends no signal, though `show()` still restarts its timer and so lengthens
    // the display.
    if (state_ == state) return;
    state_ = std::move(state);
    emit stateChanged();
}

void DictationController::show(State state, std::chrono::milliseconds duration) {
    setState(state);
    shown_ = std::move(state);
    // Starting a running timer restarts it, so the newest display gets its full time.
    hideTimer_.start(duration);
}

void DictationController::setLevel(float level) {
    if (level_ == level) return;
    level_ = level;
    emit levelChanged();
}

} // namespace sorvane::app
