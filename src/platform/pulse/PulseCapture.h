#pragma once
// Microphone capture on PulseAudio. `CaptureEngine` is what the recorder drives (one per recording,
// like an audio engine with an input tap); `AudioSystem` answers questions about the input devices and
// makes engines. The Pulse implementations record a stream from the chosen source (or the default
// source) in the source's own rate and channel count, as interleaved 32-bit float, and report server and
// stream events (the source removed, the default source changed, the stream moved, suspended or killed,
// the server gone) as configuration changes on the main thread.

#include "ipc/PCMConverter.h"
#include "platform/PulseConnection.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane::platform {

// An engine refused to start; what() is the server's reason.
class CaptureEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CaptureEngine {
public:
    // Called on the capture thread with frameCount interleaved frames in the tap's format. Must not block.
    using Tap = std::function<void(const void* data, std::uint32_t frameCount)>;

    virtual ~CaptureEngine() = default;
    // The source to record from; empty = the default source. Takes effect at the next start().
    virtual void setDevice(const std::string& sourceName) = 0;
    // The input's own format (rate and channels of the source that start() would record from), or a
    // format with rate 0 and no channels when there is no such input.
    virtual ipc::AudioFormat inputFormat() = 0;
    virtual void installTap(const ipc::AudioFormat& format, std::uint32_t bufferFrames, Tap tap) = 0;
    // Stops delivering to the tap; when this returns, the tap is not running and will not run again.
    virtual void removeTap() = 0;
    // Starts capturing into the installed tap. Throws CaptureEngineError.
    virtual void start() = 0;
    virtual void stop() = 0;
    // The sample rate the running capture delivers (0 when not running).
    virtual double outputSampleRate() const = 0;
    // Called on the main thread after the input's configuration changed under a running capture.
    // Bursts of related events arrive as one call.
    virtual void setConfigurationChangeHandler(std::function<void()> handler) = 0;
};

struct InputSource {
    std::uint32_t id = 0;
    std::string uid;  // source name
    std::string name; // description
    std::uint32_t channels = 0;
    bool isMonitor = false;
};

class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    // Whether the audio server answers.
    virtual bool reachable() = 0;
    // Every source in the server's order, monitors included.
    virtual std::vector<InputSource> sources() = 0;
    // The default source, if there is one.
    virtual std::optional<InputSource> defaultSource() = 0;
    virtual std::unique_ptr<CaptureEngine> makeEngine() = 0;
};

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
