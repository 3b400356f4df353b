#pragma once
// Captures the microphone while a dictation records. Every captured buffer is converted to the worker's
// format (16 kHz mono int16) on the capture thread and handed to onPCM, followed by its level for the
// meter; the loudest sample is remembered for the scripted test run. The recorder follows the chosen
// input device and keeps capture alive across configuration changes (a device removed, the default
// input switched, the stream moved or suspended) by re-tapping or rebuilding the engine at most five
// times per recording, and raises onInterrupted when the input is gone.
//
// Everything but the tap runs on the main thread. The tap only converts, measures, takes the peak lock
// for one compare-and-store and calls onPCM and onLevel, which must be safe on any thread.

#include "app/audio/AudioDevices.h"
#include "ipc/PCMConverter.h"
#include "platform/AudioSystem.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <qcoro/qcorotask.h>
#include <span>
#include <stdexcept>
#include <string>

namespace sorvane::app {

class AudioRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(int restarts READ restarts NOTIFY restartsChanged)

public:
    class RecorderError : public std::runtime_error {
    public:
        enum class Case { noInputDevice };
        static RecorderError noInputDevice() {
            return RecorderError(Case::noInputDevice, "No microphone input is available.");
        }
        Case which() const { return case_; }

    private:
        RecorderError(Case c, const char* text) : std::runtime_error(text), case_(c) {}
        Case case_;
    };

    struct Measurement {
        int peak = 0;    // largest absolute sample, 0 to 32,768
        float level = 0; // 0 at or below -50 dBFS, rising linearly in dB to 1 at full scale
    };

    static constexpr std::uint32_t tapBufferFrames = 2048;
    static constexpr int maxRestartsPerRecording = 5;

    explicit AudioRecorder(std::shared_ptr<platform::AudioSystem> system, QObject* parent = nullptr);
    ~AudioRecorder() override;

    // Whether microphone access is granted: the audio server answers and offers at least one input.
    static QCoro::Task<bool> requestPermission(std::shared_ptr<platform::AudioSystem> system);

    // Peak and level of a chunk of 16-bit samples (an odd trailing byte is ignored).
    static Measurement measure(std::span<const std::uint8_t> pcm);

    // The caller's start of a recording: does nothing while recording; otherwise sets the device and the
    // callbacks, resets restartsThisRecording, starts the engine (throws on failure) and marks the
    // recording as running.
    void startRecording(std::optional<std::string> deviceUID, std::function<void(const ipc::Bytes&)> onPCM,
                        std::function<void(float)> onLevel, std::function<void()> onInterrupted);
    // The caller's end of a recording: stops the engine and clears isRecording.
    void stopRecording();

    // Builds a new engine on the chosen device, taps and starts it. Throws RecorderError,
    // ipc::ConverterError or platform::CaptureEngineError; the engine is discarded then.
    void startEngine();
    // Removes the tap, stops and drops the engine; nothing without an engine.
    void stopEngine();
    // The configuration-change procedure (main thread); does nothing unless recording with an engine.
    void configurationChanged();

    bool isRecording() const { return isRecording_; }
    void setRecording(bool recording);
    const std::optional<std::string>& deviceName() const { return deviceName_; }
    int restarts() const { return restarts_; }
    const std::optional<std::string>& deviceUID() const { return deviceUID_; }
    void setDeviceUID(std::optional<std::string> uid) { deviceUID_ = std::move(uid); }
    void setOnPCM(std::function<void(const ipc::Bytes&)> f) { onPCM_ = std::move(f); }
    void setOnLevel(std::function<void(float)> f) { onLevel_ = std::move(f); }
    void setOnInterrupted(std::function<void()> f) { onInterrupted_ = std::move(f); }
    int restartsThisRecording() const { return restartsThisRecording_; }
    void setRestartsThisRecording(int n) { restartsThisRecording_ = n; }
    bool simulateLostInput() const { return simulateLostInput_; }
    void setSimulateLostInput(bool on) { simulateLostInput_ = on; }
    // Largest absolute sample value seen in converted audio since launch.
    int peakSample() const;
    // Starts the peak over (the autopilot measures its own sentence).
    void resetPeakSample();
    bool hasEngine() const { return engine_ != nullptr; }

signals:
    void isRecordingChanged();
    void restartsChanged();

private:
    struct Peak {
        std::mutex lock;
        int sample = 0;
    };

    // The converter and audio sink of the installed tap, kept to drain the converter when it is removed.
    struct Tap {
        std::shared_ptr<ipc::PCMConverter> converter;
        std::function<void(const ipc::Bytes&)> onPCM;
    };

    void tapAndStart(platform::CaptureEngine& engine);
    void removeTap(platform::CaptureEngine& engine);
    bool inputAvailable();

    std::shared_ptr<platform::AudioSystem> system_;
    std::unique_ptr<platform::CaptureEngine> engine_;
    Tap tap_;
    bool isRecording_ = false;
    std::optional<std::string> deviceName_;
    int restarts_ = 0;
    std::optional<std::string> deviceUID_;
    std::function<void(const ipc::Bytes&)> onPCM_ = [](const ipc::Bytes&) {};
    std::function<void(float)> onLevel_ = [](float) {};
    std::function<void()> onInterrupted_ = [] {};
    int restartsThisRecording_ = 0;
    bool simulateLostInput_ = false;
    // Shared with the tap, which holds it weakly: the tap never keeps the recorder's state alive.
    std::shared_ptr<Peak> peak_ = std::make_shared<Peak>();
};

} // namespace sorvane::app
