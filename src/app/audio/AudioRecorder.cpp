#include "app/audio/AudioRecorder.h"

#include "platform/Log.h"

#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <qcoro/qcorofuture.h>

namespace sorvane::app {

AudioRecorder::AudioRecorder(std::shared_ptr<platform::AudioSystem> system, QObject* parent)
    : QObject(parent), system_(std::move(system)) {}

AudioRecorder::~AudioRecorder() {
    // Stopping flushes the converter, so onPCM may still be called here and whatever it uses must
    // be alive.
    stopEngine();
}

QCoro::Task<bool> AudioRecorder::requestPermission(std::shared_ptr<platform::AudioSystem> system) {
    // Asking the server takes a round trip or a connection attempt: done off the main thread.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    // The job holds the promise and the audio system by shared pointer, so both last until it has
    // finished, whatever happens to the caller.
    QThreadPool::globalInstance()->start([promise, system] {
        const bool granted = system->reachable() && !AudioDevices::inputs(*system).empty();
        promise->addResult(granted);
        promise->finish();
    });
    co_return co_await future;
}

AudioRecorder::Measurement AudioRecorder::measure(std::span<const std::uint8_t> pcm) {
    const std::size_t n = pcm.size() / 2;
    if (n == 0) return {};
    int peak = 0;
    double sumSquares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Little-endian signed 16-bit, read byte-wise (the chunk need not be aligned).
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(pcm[2 * i]) |
                                                      static_cast<std::uint16_t>(pcm[2 * i + 1]) << 8);
        // Widened to int before negating, because 32,768, the size of the lowest sample, does not
        // fit in 16 bits.
        const int value = sample;
        peak = std::max(peak, value < 0 ? -value : value);
        sumSquares += double(value) * double(value);
    }
    const double rms = std::sqrt(sumSquares / double(n)) / 32768.0;
    // The floor keeps the logarithm away from zero: pure silence becomes -120 dB and so level 0.
    const double dB = 20.0 * std::log10(std::max(rms, 0.000001));
    // For example, a constant sample of 3277 gives an RMS of about 0.1, which is -20 dB and a
    // level of (-20 + 50) / 50 = 0.6.
    const double level = std::clamp((dB + 50.0) / 50.0, 0.0, 1.0);
    return Measurement{peak, static_cast<float>(level)};
}

void AudioRecorder::setRecording(bool recording) {
    if (isRecording_ == recording) return;
    isRecording_ = recording;
    emit isRecordingChanged();
}

int AudioRecorder::peakSample() const {
    std::lock_guard guard(peak_->lock);
    return peak_->sample;
}

void AudioRecorder::resetPeakSample() {
    std::lock_guard guard(peak_->lock);
    peak_->sample = 0;
}

void AudioRecorder::startRecording(std::optional<std::string> deviceUID,
                                   std::function<void(const ipc::Bytes&)> onPCM,
                                   std::function<void(float)> onLevel, std::function<void()> onInterrupted) {
    if (isRecording_) return;
    deviceUID_ = std::move(deviceUID);
    onPCM_ = std::move(onPCM);
    onLevel_ = std::move(onLevel);
    onInterrupted_ = std::move(onInterrupted);
    restartsThisRecording_ = 0;
    // Runs before the flag is set: if it throws, isRecording stays false and no change is
    // signalled.
    startEngine();
    setRecording(true);
}

void AudioRecorder::stopRecording() {
    // The flush inside comes first, so onPCM has the last bytes before isRecordingChanged is
    // emitted.
    stopEngine();
    setRecording(false);
}

void AudioRecorder::startEngine() {
    auto engine = system_->makeEngine();

    std::optional<AudioInputDevice> chosen;
    if (deviceUID_) chosen = AudioDevices::device(*deviceUID_, *system_);
    // A chosen device that is not there leaves the engine on the default input.
    engine->setDevice(chosen ? chosen->uid : std::string());

    if (chosen) {
        deviceName_ = chosen->name;
    } else {
        const auto fallback = system_->defaultSource();
        if (fallback && !fallback->isMonitor && !fallback->name.empty())
            deviceName_ = fallback->name;
        else
            deviceName_.reset();
    }

    tapAndStart(*engine); // on failure the engine is discarded with the exception

    engine_ = std::move(engine);
    // Handled from the recorder's own turn of the event loop: the procedure may drop the engine that
    // is reporting the change.
    QPointer<AudioRecorder> self(this);
    engine_->setConfigurationChangeHandler([self] {
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self) self->configurationChanged();
            },
            Qt::QueuedConnection);
    });
}

void AudioRecorder::stopEngine() {
    if (!engine_) return;
    engine_->setConfigurationChangeHandler(nullptr);
    removeTap(*engine_);
    engine_->stop();
    engine_.reset();
}

void AudioRecorder::removeTap(platform::CaptureEngine& engine) {
    engine.removeTap();
    // The tap no longer runs: what the converter still holds of this capture run goes out now, so the
    // last moments of speech reach the worker.
    Tap tap = std::exchange(tap_, {});
    // tap_ was emptied by the exchange, so a second call, as when configurationChanged goes on to
    // stopEngine, cannot deliver the same audio twice. The flushed rest goes to onPCM alone and
    // changes neither peak nor level.
    if (!tap.converter) return;
    try {
        const ipc::Bytes rest = tap.converter->drain();
        if (!rest.empty()) tap.onPCM(rest);
    } catch (const ipc::ConverterError&) {
    }
}

void AudioRecorder::tapAndStart(platform::CaptureEngine& engine) {
    // The record stream is opened in the source's own rate and channel count, so the tap's format is the
    // input's format; there is no node format that could disagree with it.
    const ipc::AudioFormat format = engine.inputFormat();
    if (format.sampleRate <= 0 || format.channels == 0) throw RecorderError::noInputDevice();

    auto converter = std::make_shared<ipc::PCMConverter>(format); // unsupported is passed on
    // The callbacks are copied here and into the tap, so setOnPCM and setOnLevel take effect only
    // when the next tap is installed.
    tap_ = {converter, onPCM_};
    std::weak_ptr<Peak> peak = peak_;
    engine.installTap(
        format, tapBufferFrames,
        [converter, onPCM = onPCM_, onLevel = onLevel_, peak](const void* data, std::uint32_t frames) {
            ipc::Bytes bytes;
            try {
                bytes = converter->convert(data, frames);
            } catch (const ipc::ConverterError&) {
                return; // this buffer is dropped; the next one carries on
            }
            if (bytes.empty()) return;
            const Measurement m = measure(bytes);
            if (auto p = peak.lock()) {
                std::lock_guard guard(p->lock);
                p->sample = std::max(p->sample, m.peak);
            }
            onPCM(bytes);
            onLevel(m.level);
        });
    try {
        engine.start();
    } catch (...) {
        engine.removeTap();
        // Emptied without a flush, so a later removeTap does not drain the converter of a run that
        // failed to start.
        tap_ = {};
        throw;
    }
}

bool AudioRecorder::inputAvailable() {
    // A missing chosen device does not count as lost input while the default source is usable.
    if (deviceUID_ && AudioDevices::device(*deviceUID_, *system_)) return true;
    const auto fallback = system_->defaultSource();
    return fallback && !fallback->isMonitor && fallback->channels > 0 && !fallback->name.empty();
}

void AudioRecorder::configurationChanged() {
    if (!isRecording_ || !engine_) return;

    removeTap(*engine_);
    engine_->stop();

    std::optional<std::string> lostReason;
    if (simulateLostInput_) {
        simulateLostInput_ = false;
        lostReason = "device gone";
    } else if (!inputAvailable()) {
        lostReason = "device gone";
    } else if (restartsThisRecording_ < maxRestartsPerRecording) {
        // Counted before the attempt, so failures use up the allowance too. A count of 4 still
        // allows a fifth try; at 5 the recording ends. Re-tapping and then rebuilding for one
        // change counts once.
        ++restartsThisRecording_;
        ++restarts_;
        emit restartsChanged();
        try {
            tapAndStart(*engine_);
            qCInfo(lcSorvaneAudio, "configuration changed; capture continues on %s at %ld Hz",
                   deviceName_ ? deviceName_->c_str() : "?", std::lround(engine_->outputSampleRate()));
            return;
        } catch (const std::exception& retapError) {
            qCCritical(lcSorvaneAudio, "configuration changed; re-tap failed (%s), new engine",
                       retapError.what());
            stopEngine();
            try {
                startEngine();
                return;
            } catch (const std::exception& restartError) {
                qCCritical(lcSorvaneAudio, "configuration changed; restart failed: %s", restartError.what());
            }
        }
    } else {
        lostReason = "too many restarts";
    }

    // When both re-tap and rebuild failed, lostReason is empty because the error is already
    // logged, but the recording still ends below.
    if (lostReason) qCCritical(lcSorvaneAudio, "audio input lost (%s); stopping", lostReason->c_str());
    stopEngine();
    setRecording(false);
    // Called last, so the callback finds the engine gone and isRecording false.
    onInterrupted_();
}

} // namespace sorvane::app
