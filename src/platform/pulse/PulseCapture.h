#pragma once
// Microphone capture on PulseAudio: the engine records a stream from the chosen source (or the default
// source) in the source's own rate and channel count, as interleaved 32-bit float, and reports server and
// stream events (the source removed, the default source changed, the stream moved, suspended or killed,
// the server gone) as configuration changes on the main thread.

#include "platform/AudioSystem.h"
#include "platform/pulse/PulseConnection.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::platform {

class PulseCaptureEngine : public QObject, public CaptureEngine {
    Q_OBJECT
public:
    // The engine lives on the thread that creates it (the main thread).
    PulseCaptureEngine();
    ~PulseCaptureEngine() override;

    void setDevice(const std::string& sourceName) override;
    ipc::AudioFormat inputFormat() override;
    void installTap(const ipc::AudioFormat& format, std::uint32_t bufferFrames, Tap tap) override;
    void removeTap() override;
    void start() override;
    void stop() override;
    double outputSampleRate() const override { return outputRate_; }
    void setConfigurationChangeHandler(std::function<void()> handler) override;

private:
    static void onRead(pa_stream* s, std::size_t nbytes, void* self);
    static void onStreamState(pa_stream* s, void* self);
    static void onMoved(pa_stream* s, void* self);
    static void onSuspended(pa_stream* s, void* self);
    static void onDefaultSource(pa_context* c, const pa_server_info* info, void* self);
    void onServerEvent(const PulseConnection::Event& event);
    // Loop thread, loop locked: report a change for the stream of this generation.
    void reportChange();
    void closeStream(); // loop locked
    void deliverChange(unsigned generation);

    std::shared_ptr<PulseConnection> connection_;
    int listener_ = 0;
    std::string device_;
    ipc::AudioFormat tapFormat_;
    std::uint32_t bufferFrames_ = 2048;
    Tap tap_;
    pa_stream* stream_ = nullptr;
    std::uint32_t streamSource_ = PA_INVALID_INDEX; // loop thread
    std::string defaultSource_;                     // loop thread
    std::size_t frameBytes_ = 0;
    double outputRate_ = 0;
    pa_operation* serverInfoOp_ = nullptr; // loop thread
    std::atomic<unsigned> generation_{0};
    std::function<void()> handler_;
    QTimer coalesce_;
};

class PulseAudioSystem : public AudioSystem {
public:
    bool reachable() override;
    std::vector<InputSource> sources() override;
    std::optional<InputSource> defaultSource() override;
    std::unique_ptr<CaptureEngine> makeEngine() override;
};

} // namespace sorvane::platform
