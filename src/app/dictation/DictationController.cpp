#include "app/dictation/DictationController.h"

#include "core/rules/Finishing.h"
#include "platform/Log.h"
#include "text/Utf8.h"

#include <QElapsedTimer>
#include <QPointer>
#include <cstdlib>

namespace sorvane::app {

using core::InsertionOutcome;
using Case = core::DictationState::Case;

namespace {

// Lets a started coroutine run on without waiting for it: a task given up runs to its end and then frees
// itself. Every such coroutine catches its own failures.
void spawn(QCoro::Task<>&& task) {
    QCoro::Task<> released = std::move(task);
}

QString trimmed(const QString& text) {
    return QString::fromStdString(text::Utf8::trimmedWhitespace(text.toStdString()));
}

} // namespace

DictationController::DictationController(Services services, QObject* parent)
    : DictationController(std::move(services), Timing{}, parent) {}

DictationController::DictationController(Services services, Timing timing, QObject* parent)
    : QObject(parent), services_(std::move(services)), timing_(std::move(timing)), recorder_(services_.audio),
      watcher_([this] { return services_.inserter.focusedElement(); }, timing_.watcher),
      keyMonitor_(std::make_unique<DictationKeyMonitor>(std::move(services_.keyboard))) {
    keyMonitor_->onEvent = [this](DictationKeyMonitor::Event event) { handle(event); };
    watcher_.onFix = [this](const QString& heard, const QString& written) { fixedInApp(heard, written); };
    services_.history.onDeleted = [this](const std::vector<core::HistoryEntry>& removed, bool all) {
        if (!lastTranscript_) return;
        const std::string last = lastTranscript_->toStdString();
        const bool gone = all || std::any_of(removed.begin(), removed.end(),
                                             [&](const core::HistoryEntry& e) { return e.text == last; });
        if (gone) setLastTranscript(std::nullopt);
    };
    services_.asr.onAudioLimit = [this] {
        QMetaObject::invokeMethod(
            this, [this] { spawn(stopAndInsert()); }, Qt::QueuedConnection);
    };
    services_.asr.onRecordingLost = [this] {
        QMetaObject::invokeMethod(
            this, [this] { recordingLost(); }, Qt::QueuedConnection);
    };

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

    // The user's rules are compiled once per change, never per dictation.
    compileRules();
    connect(&services_.rules, &RulesStore::rulesChanged, this, &DictationController::compileRules);
    connect(&services_.learned, &LearnedStore::learnedChanged, this, &DictationController::compileRules);
}

DictationController::~DictationController() {
    // The recorder's tap posts to this object from the audio thread: stop it while everything is alive.
    recorder_.stopEngine();
    services_.asr.onAudioLimit = nullptr;
    services_.asr.onRecordingLost = nullptr;
    services_.history.onDeleted = nullptr;
}

double DictationController::maximumLength() {
    static const double seconds = [] {
        if (const char* value = std::getenv("SORVANE_MAX_SECONDS")) {
            char* end = nullptr;
            const double parsed = std::strtod(value, &end);
            if (end != value && *end == '\0' && std::isfinite(parsed)) return parsed;
        }
        return 898.0;
    }();
    return seconds;
}

core::MediaMuter& DictationController::muter() {
    if (!muter_) {
        output_ = services_.makeOutput();
        muter_ = std::make_unique<core::MediaMuter>(*output_, services_.settings.defaults());
    }
    return *muter_;
}

void DictationController::compileRules() {
    compiled_ = core::CompiledRules(services_.rules.rules(), services_.learned.learned());
}

bool DictationController::isWithin(std::chrono::milliseconds window) const {
    return pressedAt_ && timing_.clock() - *pressedAt_ < window;
}

void DictationController::handle(DictationKeyMonitor::Event event) {
    const bool hold = services_.settings.dictationKeyMode() == core::DictationKeyMode::hold;
    switch (event) {
    case DictationKeyMonitor::Event::pressed:
        pressedAt_ = timing_.clock();
        if (!state_.isActive()) copyOnly_ = false;
        if (hold || !state_.isActive())
            spawn(startListening()); // returns at once while a dictation is under way
        else if (state_.which == Case::listening)
            spawn(stopAndInsert());
        return;
    case DictationKeyMonitor::Event::released:
        if (!hold) return;
        if (state_.which == Case::listening) {
            if (isWithin(timing_.quickRelease))
                cancel(true);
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
            cancel(true);
        } else if (state_.which == Case::starting) {
            releaseWhileStarting_ = true;
            cancelWhenStarted_ = true;
        }
        return;
    }
}

void DictationController::toggleFromUI(bool copyOnly) {
    if (state_.which == Case::listening) {
        spawn(stopAndInsert());
        return;
    }
    if (state_.isActive()) return;
    copyOnly_ = copyOnly;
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

    QPointer<DictationController> self(this);
    auto permission = AudioRecorder::requestPermission(services_.audio);
    const bool granted = co_await permission;
    if (!self) co_return;
    if (!granted) {
        show(State::error(microphoneOff), timing_.error);
        co_return;
    }

    setState(State::starting());
    releaseWhileStarting_ = false;
    cancelWhenStarted_ = false;

    AudioSink sink;
    try {
        auto opening = services_.asr.begin();
        sink = co_await opening;
    } catch (const ASRError& e) {
        if (!self) co_return;
        services_.asr.cancel();
        show(State::error(e.text().toStdString()), timing_.error);
        co_return;
    }
    if (!self) co_return;

    if (!recorder_.isRecording()) {
        try {
            recorder_.startRecording(
                services_.settings.inputDeviceUID(), [sink](const ipc::Bytes& pcm) { sink(pcm); },
                // The audio thread only posts: the level is smoothed on the main thread.
                [this](float level) {
                    QMetaObject::invokeMethod(
                        this, [this, level] { setLevel(level_ * 0.5f + level * 0.5f); },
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
    }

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
            cancel(true);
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
    auto finishing = finish(transcript, duration, static_cast<double>(worker.nsecsElapsed()) / 1e6);
    co_await finishing;
}

void DictationController::cancel(bool silently) {
    if (!state_.isActive()) return;
    finishRecording();
    services_.asr.cancel();
    if (silently)
        setState(State::idle());
    else
        show(State::cancelled(), timing_.cancelled);
}

void DictationController::finishRecording() {
    startSoundTimer_.stop();
    if (recorder_.isRecording()) recorder_.stopRecording();
    muter().end();
    maxLengthTimer_.stop();
    keyMonitor_->setCapturingEscape(false);
    setLevel(0);
}

void DictationController::recordingLost() {
    if (state_.which != Case::listening) return;
    finishRecording();
    show(State::error(engineRestarted), timing_.error);
}

void DictationController::playSound(const char* name) {
    if (!services_.settings.sounds()) return;
    ++soundsPlayed_;
    services_.sounds.play(name);
}

QCoro::Task<> DictationController::finish(QString transcript, double durationSeconds, double workerMs) {
    QElapsedTimer step;
    step.start();
    QString text = trimmed(transcript);
    if (nextTestTranscript_) text = *std::exchange(nextTestTranscript_, std::nullopt);

    // The program the text goes to decides the style; the practice field of onboarding has none.
    const bool toCaptureTarget = captureTarget && isCaptureTargetVisible();
    std::optional<std::string> bundleID;
    if (!toCaptureTarget) {
        if (const auto app = services_.workspace.frontmost(); app && !app->appId.empty())
            bundleID = app->appId;
    }
    const core::StyleSettings& style = services_.settings.style();

    core::Finishing::Settings settings;
    settings.options = style.options(bundleID);
    settings.softBreaks = services_.asr.lastSoftBreaks();
    const core::Finishing::Result result =
        core::Finishing::run(text::Utf8::decode(text.toStdString()), settings, compiled_, services_.nl);
    if (result.saysNothing) {
        show(State::nothingHeard(), timing_.nothingHeard);
        co_return;
    }
    const QString finished = QString::fromStdString(text::Utf8::encode(result.text));
    const double pipelineMs = static_cast<double>(step.nsecsElapsed()) / 1e6;

    setLastTranscript(finished);
    lastStyle_ = QString::fromUtf8(text::Tones::rawValue(settings.options.tone).data()) + QLatin1Char(' ') +
                 QString::fromUtf8(core::AppCategories::rawValue(style.category(bundleID)).data());

    QPointer<DictationController> self(this);
    auto delivering = deliver(finished, compiled_.keepCasing());
    const InsertionOutcome outcome = co_await delivering;
    if (!self) co_return;
    qCDebug(lcSorvaneTiming, "dictation timing: worker %.1f ms, pipeline %.1f ms, delivery %.1f ms", workerMs,
            pipelineMs, static_cast<double>(step.nsecsElapsed()) / 1e6 - pipelineMs);
    lastOutcome_ = QString::fromStdString(outcome.describe());
    services_.history.add(finished.toStdString(), static_cast<std::int64_t>(durationSeconds * 1000),
                          outcome.kind == InsertionOutcome::Case::copied ? std::nullopt : outcome.app);

    switch (outcome.kind) {
    case InsertionOutcome::Case::copied:
        show(State::done(outcome), timing_.copied);
        break;
    case InsertionOutcome::Case::unconfirmed:
        show(State::done(outcome), timing_.unconfirmed);
        break;
    case InsertionOutcome::Case::inserted:
    case InsertionOutcome::Case::pasted:
        if (services_.settings.learnFromCorrections() && !captureTarget) {
            if (auto element = services_.inserter.focusedElement())
                watcher_.watch(std::move(element), finished);
        }
        show(State::done(outcome), timing_.inserted);
        break;
    }
}

QCoro::Task<InsertionOutcome> DictationController::deliver(const QString& text,
                                                           const text::KeepCasing& keep) {
    if (copyOnly_) {
        services_.clipboard.setText(text, false);
        co_return InsertionOutcome::copied();
    }
    if (captureTarget && isCaptureTargetVisible()) {
        captureTarget(text);
        co_return InsertionOutcome::inserted("Sorvane");
    }
    auto inserting = services_.inserter.insert(text, keep);
    co_return co_await inserting;
}

void DictationController::warmUp() {
    QElapsedTimer clock;
    clock.start();
    core::Finishing::Settings settings;
    settings.options = services_.settings.style().options(std::nullopt);
    settings.options.formatLists = settings.options.emoji = true;
    (void)core::Finishing::run(icu::UnicodeString(u"um so we met sue at the office, I mean the cafe"),
                               settings, compiled_, services_.nl);
    qCDebug(lcSorvaneTiming, "pipeline warm-up: %.1f ms", static_cast<double>(clock.nsecsElapsed()) / 1e6);
}

void DictationController::pasteLast() {
    ++pasteLastCalls_;
    emit pasteLastCallsChanged();
    QString text;
    if (lastTranscript_)
        text = *lastTranscript_;
    else if (!services_.history.entries().empty())
        text = QString::fromStdString(services_.history.entries().front().text);
    else
        return;
    auto inserting = [](Inserter& inserter, QString text) -> QCoro::Task<> {
        auto insert = inserter.insert(std::move(text), {});
        co_await insert;
    };
    spawn(inserting(services_.inserter, std::move(text)));
}

void DictationController::corrected(const core::HistoryEntry& entry, const QString& text) {
    const QString edited = trimmed(text);
    // A copy: the entry may be the history's own, which the update below rewrites.
    const std::string before = entry.text;
    const QString original = QString::fromStdString(before);
    if (edited.isEmpty() || edited == original) return;
    services_.history.update(entry.id, edited.toStdString());
    if (lastTranscript_ == original) setLastTranscript(edited);
    if (!services_.settings.learnFromCorrections()) return;
    if (const auto learned = services_.learned.learn(before, edited.toStdString())) announce(*learned);
}

void DictationController::fixedInApp(const QString& inserted, const QString& edited) {
    if (!services_.settings.learnFromCorrections()) return;
    if (const auto learned = services_.learned.learn(inserted.toStdString(), edited.toStdString(),
                                                     core::LearnedCorrections::Source::otherApp))
        announce(*learned);
}

void DictationController::announce(const core::LearnedCorrections::Entry& entry) {
    if (state_.isActive()) return; // a new dictation is under way
    show(State::learned(entry), timing_.learned);
}

void DictationController::undoLearned(const core::LearnedCorrections::Entry& entry) {
    services_.learned.remove(entry.id);
    if (state_.which == Case::learned && state_.entry == entry) setState(State::idle());
}

void DictationController::setState(State state) {
    if (state_ == state) return;
    state_ = std::move(state);
    emit stateChanged();
}

void DictationController::show(State state, std::chrono::milliseconds duration) {
    setState(state);
    shown_ = std::move(state);
    hideTimer_.start(duration);
}

void DictationController::setLevel(float level) {
    if (level_ == level) return;
    level_ = level;
    emit levelChanged();
}

void DictationController::setLastTranscript(std::optional<QString> text) {
    if (lastTranscript_ == text) return;
    lastTranscript_ = std::move(text);
    emit lastTranscriptChanged();
}

} // namespace sorvane::app
