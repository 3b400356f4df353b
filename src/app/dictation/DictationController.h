#pragma once
// The state machine of one dictation. Key events, the toggle shortcut and buttons start and stop a
// recording: the speech model must be ready and the microphone there, a dictation is opened on the speech
// service and the recorder feeds it; the start and stop sounds play, other media may be muted, a maximum
// length stops it. On stop the transcript goes to the transcript delivery, and the result stays on
// display for a fixed time; so does a correction the delivery learned.
//
// Everything runs on the main thread. The recorder's audio goes straight from its thread into the speech
// service's sink; its level and interruption only post work to the main thread.

#include "app/audio/AudioRecorder.h"
#include "app/dictation/DictationKeyMonitor.h"
#include "app/dictation/TranscriptDelivery.h"
#include "app/speech/SpeechService.h"
#include "app/stores/AppSettings.h"
#include "core/dictation/DictationState.h"
#include "core/media/MediaMuter.h"
#include "platform/AudioSystem.h"
#include "platform/KeyboardHook.h"
#include "platform/SoundPlayer.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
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

public:
    using State = core::DictationState;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Destination = TranscriptDelivery::Destination;

    // The services a dictation uses. The references must outlive the controller; the audio system, the
    // keyboard hook and the output device (made on first use, for the media muter) become its own.
    struct Services {
        SpeechService& asr;
        TranscriptDelivery& delivery;
        AppSettings& settings;
        platform::SoundPlayer& sounds;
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
    };

    // Whether a cancelled dictation shows "cancelled" for a while or returns to idle at once.
    enum class CancelDisplay { silent, shown };

    // The state machine's own texts (the others come from the speech service and the recorder).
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
    // The input device of the latest recording, by name.
    const std::optional<std::string>& recordingDevice() const { return recordingDevice_; }

    // The dictation-key monitor (the permission monitor starts and stops it).
    DictationKeyMonitor& keyMonitor() { return *keyMonitor_; }
    AudioRecorder& recorder() { return recorder_; }
    // The media muter, made on first use (launch ends a mute left over from an earlier run).
    core::MediaMuter& muter();

    void handle(DictationKeyMonitor::Event event);
    // Toggle shortcut, menu, home page, pill, scripted runs: stops while listening, starts otherwise.
    void toggle(Destination destination = Destination::focusedField);
    QCoro::Task<> startListening();
    QCoro::Task<> stopAndInsert();
    // Ends a dictation under way.
    void cancel(CancelDisplay display);
    // Forgets the learned correction on display (the pill's Undo); nothing when none is shown.
    void undoLearned();

signals:
    void stateChanged();
    void levelChanged();
    // A start or stop sound was played.
    void soundPlayed(const QString& name);
    // The microphone began recording for a dictation (before it is open on the speech service).
    void captureStarted();

private:
    class HeldAudio;

    void setState(State state);
    // Sets the state and returns to idle after the time, if the state is then still the same.
    void show(State state, std::chrono::milliseconds duration);
    void setLevel(float level);
    // Stops the recorder, ends the mute and the pending timers, stops capturing Escape.
    void finishRecording();
    void recordingLost();
    void playSound(const char* name);
    void announce(const core::LearnedCorrections::Entry& entry);
    bool isWithin(std::chrono::milliseconds window) const;
    QString notReadyMessage() const;

    Services services_;
    Timing timing_;
    AudioRecorder recorder_;
    std::unique_ptr<DictationKeyMonitor> keyMonitor_;
    std::unique_ptr<core::OutputDevice> output_;
    std::unique_ptr<core::MediaMuter> muter_;

    State state_;
    float level_ = 0;
    std::optional<std::chrono::steady_clock::time_point> pressedAt_;
    Destination destination_ = Destination::focusedField;
    bool releaseWhileStarting_ = false;
    bool cancelWhenStarted_ = false;
    std::optional<core::Date> listeningSince_;
    std::optional<std::string> recordingDevice_;
    std::uint64_t attempts_ = 0;      // grows with every start that gets to starting
    std::uint64_t recordings_ = 0;    // grows with every recording ended
    std::shared_ptr<HeldAudio> held_; // the audio of the latest start, for its timing line

    QTimer hideTimer_;
    State shown_; // the state the hide timer returns from
    QTimer startSoundTimer_;
    QTimer maxLengthTimer_;
};

} // namespace sorvane::app
