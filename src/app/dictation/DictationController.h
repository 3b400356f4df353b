#pragma once
// The state machine of one dictation and the finishing of its transcript. Key events, the toggle
// shortcut and buttons start and stop a recording: the speech model must be ready and the microphone
// there, a dictation is opened on the speech service and the recorder feeds it; the start and stop
// sounds play, other media may be muted, a maximum length stops it. On stop the transcript runs through
// the finishing pipeline with the user's rules, learned corrections and the style of the frontmost
// program's category, and is delivered (typed in, copied, or given to the onboarding's practice field),
// recorded in the history and watched for the user's fix. Results stay on display for a fixed time.
//
// Everything runs on the main thread. The recorder's audio goes straight from its thread into the speech
// service's sink; its level and interruption only post work to the main thread.

#include "app/audio/AudioRecorder.h"
#include "app/dictation/DictationKeyMonitor.h"
#include "app/insertion/CorrectionWatcher.h"
#include "app/insertion/Inserter.h"
#include "app/speech/SpeechService.h"
#include "app/stores/AppSettings.h"
#include "app/stores/HistoryStore.h"
#include "app/stores/LearnedStore.h"
#include "app/stores/RulesStore.h"
#include "core/dictation/DictationState.h"
#include "core/media/MediaMuter.h"
#include "core/rules/CompiledRules.h"
#include "platform/AudioSystem.h"
#include "platform/Clipboard.h"
#include "platform/KeyboardHook.h"
#include "platform/SoundPlayer.h"
#include "platform/Workspace.h"
#include "text/NaturalLanguage.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

namespace sorvane::app {

class DictationController : public QObject {
    Q_OBJECT
    // The case name of the state ("idle", "listening", …); the state itself is state().
    Q_PROPERTY(QString stateName READ stateName NOTIFY stateChanged)
    Q_PROPERTY(float level READ level NOTIFY levelChanged)
    // Empty when there is none.
    Q_PROPERTY(QString lastTranscript READ lastTranscriptText NOTIFY lastTranscriptChanged)
    Q_PROPERTY(int pasteLastCalls READ pasteLastCalls NOTIFY pasteLastCallsChanged)

public:
    using State = core::DictationState;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The services a dictation uses. The references must outlive the controller; the audio system, the
    // keyboard hook and the output device (made on first use, for the media muter) become its own.
    struct Services {
        SpeechService& asr;
        HistoryStore& history;
        RulesStore& rules;
        LearnedStore& learned;
        AppSettings& settings;
        Inserter& inserter;
        platform::Workspace& workspace;
        platform::Clipboard& clipboard;
        platform::SoundPlayer& sounds;
        const text::NaturalLanguage& nl;
        std::shared_ptr<platform::AudioSystem> audio;
        std::unique_ptr<platform::KeyboardHook> keyboard;
        std::function<std::unique_ptr<core::OutputDevice>()> makeOutput;
    };

    // How long things take. Tests shorten the displays and the waits and drive the clock.
    struct Timing {
        std::chrono::milliseconds quickRelease{250}; // a shorter hold cancels
        std::chrono::milliseconds chordWindow{1500}; // a chord within it discards the dictation
        std::chrono::milliseconds startSoundDelay{250};
        std::chrono::milliseconds cancelled{1000}, nothingHeard{1500}, notReady{2500}, error{3000};
        std::chrono::milliseconds inserted{1200}, copied{2000}, unconfirmed{2500}, learned{5000};
        // The longest dictation; maximumLength() unless set.
        std::optional<std::chrono::milliseconds> maxLength;
        Clock clock = [] { return std::chrono::steady_clock::now(); };
        CorrectionWatcher::Timing watcher{};
    };

    // The user-facing texts of the state machine.
    static constexpr const char* microphoneOff = "Microphone access is off";
    static constexpr const char* engineRestarted = "The speech engine restarted. Please try again.";

    DictationController(Services services, QObject* parent = nullptr);
    DictationController(Services services, Timing timing, QObject* parent = nullptr);
    ~DictationController() override;

    // SORVANE_MAX_SECONDS as a number, else 898 (read once per process).
    static double maximumLength();

    const State& state() const { return state_; }
    QString stateName() const { return QString::fromUtf8(state_.name().data(), int(state_.name().size())); }
    float level() const { return level_; }
    const std::optional<QString>& lastTranscript() const { return lastTranscript_; }
    QString lastTranscriptText() const { return lastTranscript_.value_or(QString()); }
    int pasteLastCalls() const { return pasteLastCalls_; }

    // What the status report shows of the last dictation.
    const std::optional<QString>& lastOutcome() const { return lastOutcome_; }
    const std::optional<QString>& lastStyle() const { return lastStyle_; }
    int soundsPlayed() const { return soundsPlayed_; }
    const std::optional<std::string>& recordingDevice() const { return recordingDevice_; }
    // The next transcript, used instead of the recognised one (test commands).
    void setNextTestTranscript(std::optional<QString> text) { nextTestTranscript_ = std::move(text); }

    // The dictation-key monitor (the application model sets its key and starts and stops it).
    DictationKeyMonitor& keyMonitor() { return *keyMonitor_; }
    AudioRecorder& recorder() { return recorder_; }
    CorrectionWatcher& watcher() { return watcher_; }
    // The media muter, made on first use (the application model ends a mute left over at launch).
    core::MediaMuter& muter();

    // The onboarding's practice field, while it is registered and its window is visible, receives the
    // finished text instead of the frontmost program.
    std::function<void(const QString&)> captureTarget;
    std::function<bool()> isCaptureTargetVisible = [] { return false; };

    void handle(DictationKeyMonitor::Event event);
    // Toggle shortcut, menu, home page, pill, scripted runs: stops while listening, starts otherwise.
    Q_INVOKABLE void toggleFromUI(bool copyOnly = false);
    QCoro::Task<> startListening();
    QCoro::Task<> stopAndInsert();
    // Ends a dictation under way: straight to idle (silently) or showing "cancelled".
    void cancel(bool silently);

    // Runs the finishing pipeline once on a fixed text, so that the language data it loads on first use
    // (recogniser, tagger, dictionaries) is in memory before the first dictation waits for it.
    void warmUp();
    // Inserts the last transcript (or the newest history entry) again.
    Q_INVOKABLE void pasteLast();
    // Replaces a history entry's text and learns from the difference.
    void corrected(const core::HistoryEntry& entry, const QString& text);
    // Forgets a learned correction (the pill's Undo).
    void undoLearned(const core::LearnedCorrections::Entry& entry);
    // The correction watcher saw the user change the inserted text in another program.
    void fixedInApp(const QString& inserted, const QString& edited);

signals:
    void stateChanged();
    void levelChanged();
    void lastTranscriptChanged();
    void pasteLastCallsChanged();

private:
    void setState(State state);
    // Sets the state and returns to idle after the time, if the state is then still the same.
    void show(State state, std::chrono::milliseconds duration);
    void setLevel(float level);
    void setLastTranscript(std::optional<QString> text);
    // Stops the recorder, ends the mute and the pending timers, stops capturing Escape.
    void finishRecording();
    void recordingLost();
    void playSound(const char* name);
    // The transcript through the pipeline, delivered, recorded and watched; workerMs: how long the
    // transcript took after the recording stopped (logged with the other steps' durations).
    QCoro::Task<> finish(QString transcript, double durationSeconds, double workerMs);
    QCoro::Task<core::InsertionOutcome> deliver(const QString& text, const text::KeepCasing& keep);
    void announce(const core::LearnedCorrections::Entry& entry);
    void compileRules();
    bool isWithin(std::chrono::milliseconds window) const;
    QString notReadyMessage() const;

    Services services_;
    Timing timing_;
    AudioRecorder recorder_;
    CorrectionWatcher watcher_;
    std::unique_ptr<DictationKeyMonitor> keyMonitor_;
    std::unique_ptr<core::OutputDevice> output_;
    std::unique_ptr<core::MediaMuter> muter_;
    core::CompiledRules compiled_;

    State state_;
    float level_ = 0;
    std::optional<QString> lastTranscript_;
    std::optional<std::chrono::steady_clock::time_point> pressedAt_;
    bool copyOnly_ = false;
    std::optional<QString> nextTestTranscript_;
    bool releaseWhileStarting_ = false;
    bool cancelWhenStarted_ = false;
    std::optional<core::Date> listeningSince_;
    int soundsPlayed_ = 0;
    std::optional<std::string> recordingDevice_;
    std::optional<QString> lastOutcome_;
    std::optional<QString> lastStyle_;
    int pasteLastCalls_ = 0;

    QTimer hideTimer_;
    State shown_; // the state the hide timer returns from
    QTimer startSoundTimer_;
    QTimer maxLengthTimer_;
};

} // namespace sorvane::app
