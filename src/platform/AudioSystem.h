#pragma once
// Microphone capture as the recorder sees it: `CaptureEngine` is what the recorder drives (one per
// recording, like an audio engine with an input tap); `AudioSystem` answers questions about the input
// devices and makes engines. The PulseAudio implementations live in platform/pulse.

#include "ipc/PCMConverter.h"

#include <cstdint>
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

} // namespace sorvane::platform
