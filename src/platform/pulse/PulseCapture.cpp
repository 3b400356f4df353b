/*
 * Records a microphone through a PulseAudio stream, hands the samples to a tap, and answers
 * queries about the server's sources. A caller installs a tap with its format and then calls
 * start(), which connects the stream and waits until it is ready; from then on the read callback
 * passes samples to the tap on the mainloop's thread. Stream callbacks and server events go
 * through reportChange() to the engine's own thread, where a timer merges them into one handler
 * call. The mainloop lock guards the stream and tap that both threads use, and a generation number
 * discards reports about a closed stream.
 */
#include "platform/pulse/PulseCapture.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace sorvane::platform {

namespace {

// Related server events (a stream moved, the default source changed, a source removed) arrive within a
// few milliseconds of each other; they are handled as one configuration change.
constexpr int coalesceMs = 100;

InputSource toInput(const PulseSource& s) {
    return InputSource{s.index, s.name, s.description, s.channels, s.isMonitor};
}

} // namespace

PulseCaptureEngine::PulseCaptureEngine() : connection_(PulseConnection::shared()) {
    coalesce_.setSingleShot(true);
    coalesce_.setInterval(coalesceMs);
    connect(&coalesce_, &QTimer::timeout, this, [this] {
        // installTap() closes the stream without stopping this timer, so the stream may be gone by
        // the time it fires.
        if (stream_ && handler_) handler_();
    });
}

PulseCaptureEngine::~PulseCaptureEngine() {
    // The stream must be closed first: until then onRead() can still call the tap from the loop
    // thread.
    stop();
    tap_ = nullptr;
}

void PulseCaptureEngine::setDevice(const std::string& sourceName) {
    // Read by the next start(); a running stream keeps its source. An empty name selects the
    // server's default.
    device_ = sourceName;
}

ipc::AudioFormat PulseCaptureEngine::inputFormat() {
    // The all-zero format means there is no usable source. start() refuses it, since it has no
    // channels.
    ipc::AudioFormat none{0, 0, ipc::SampleType::float32};
    // Asks the current server; a running stream stays with the connection it was made on.
    const auto connection = connection_ && connection_->isReady() ? connection_ : PulseConnection::shared();
    if (!connection) return none;
    std::optional<PulseSource> source;
    // A source chosen by name is accepted even if it is a monitor; only the default is screened
    // for that.
    if (!device_.empty()) {
        source = connection->source(device_);
    } else if (auto info = connection->serverInfo(); info && !info->defaultSourceName.empty()) {
        source = connection->source(info->defaultSourceName);
        if (source && source->isMonitor) source.reset(); // a sink's monitor is no microphone
    }
    if (!source) return none;
    return ipc::AudioFormat{double(source->rate), source->channels, ipc::SampleType::float32};
}

void PulseCaptureEngine::installTap(const ipc::AudioFormat& format, std::uint32_t bufferFrames, Tap tap) {
    if (connection_) {
        // onRead() uses the tap and frame size on the loop thread, so they change only under the
        // lock and with the old stream closed. The new tap gets nothing until start() is called.
        PulseLock lock(connection_->loop());
        closeStream();
        tapFormat_ = format;
        bufferFrames_ = bufferFrames;
        tap_ = std::move(tap);
    } else {
        tapFormat_ = format;
        bufferFrames_ = bufferFrames;
        tap_ = std::move(tap);
    }
}

void PulseCaptureEngine::removeTap() {
    coalesce_.stop();
    if (!connection_) {
        tap_ = nullptr;
        return;
    }
    {
        PulseLock lock(connection_->loop());
        closeStream();
        tap_ = nullptr;
    }
    if (listener_) connection_->removeListener(std::exchange(listener_, 0));
}

// Keeps the tap and its format, unlike removeTap(), so start() can record again with the same
// ones.
void PulseCaptureEngine::stop() {
    coalesce_.stop();
    if (!connection_) return;
    {
        PulseLock lock(connection_->loop());
        closeStream();
    }
    // The listener belongs to this connection, so it has to go before start() may replace
    // connection_. Zero marks it as removed, which makes a second stop() harmless.
    if (listener_) connection_->removeListener(std::exchange(listener_, 0));
}

void PulseCaptureEngine::setConfigurationChangeHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
}

void PulseCaptureEngine::start() {
    stop(); // a previous stream, on whichever connection it was made
    if (!connection_ || !connection_->isReady()) connection_ = PulseConnection::shared();
    if (!connection_) throw CaptureEngineError(pa_strerror(PA_ERR_CONNECTIONREFUSED));
    // The channel count is checked before it is narrowed to 8 bits below, where 257 would turn
    // into 1.
    if (tapFormat_.sampleType != ipc::SampleType::float32 || tapFormat_.channels == 0 ||
        tapFormat_.channels > PA_CHANNELS_MAX || tapFormat_.sampleRate <= 0)
        throw CaptureEngineError(pa_strerror(PA_ERR_INVALID));
    const auto server = connection_->serverInfo();

    PulseLock lock(connection_->loop());
    // The baseline onDefaultSource() compares with, to tell a new default source from other server
    // changes.
    defaultSource_ = server ? server->defaultSourceName : std::string();

    pa_sample_spec sampleSpec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(tapFormat_.sampleRate),
                              static_cast<std::uint8_t>(tapFormat_.channels)};
    pa_channel_map map;
    pa_channel_map_init_extend(&map, sampleSpec.channels, PA_CHANNEL_MAP_DEFAULT);
    stream_ = pa_stream_new(connection_->context(), "Dictation", &sampleSpec, &map);
    if (!stream_) throw CaptureEngineError(connection_->lastError());
    frameBytes_ = pa_frame_size(&sampleSpec);
    pa_stream_set_state_callback(stream_, &PulseCaptureEngine::onStreamState, this);
    pa_stream_set_read_callback(stream_, &PulseCaptureEngine::onRead, this);
    pa_stream_set_moved_callback(stream_, &PulseCaptureEngine::onMoved, this);
    pa_stream_set_suspended_callback(stream_, &PulseCaptureEngine::onSuspended, this);

    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    // The server hands over audio a fragment at a time, and whatever it holds when the stream stops is
    // lost: fragments of at most 10 ms keep the end of a dictation (the last syllable before the key is
    // released) from being cut, at the cost of more, smaller reads on the capture thread.
    const auto tenMs = static_cast<std::uint32_t>(tapFormat_.sampleRate / 100);
    // At 44100 Hz, 10 ms is 441 frames; with a 2048-frame buffer the smaller 441 wins, which for
    // stereo floats of 8 bytes a frame is 3528 bytes. The lower bound of 1 keeps rates under 100
    // Hz from asking for an empty fragment.
    attr.fragsize =
        static_cast<std::uint32_t>(std::min(bufferFrames_, std::max<std::uint32_t>(tenMs, 1)) * frameBytes_);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    // A null name lets the server pick its default source.
    if (pa_stream_connect_record(stream_, device_.empty() ? nullptr : device_.c_str(), &attr, flags) < 0) {
        const std::string reason = connection_->lastError();
        closeStream();
        throw CaptureEngineError(reason);
    }
    for (;;) {
        const auto state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) {
            const std::string reason = connection_->lastError();
            closeStream();
            throw CaptureEngineError(reason);
        }
        // Waiting releases the lock so the loop thread can run; onStreamState() signals each state
        // change, and the state is then checked again.
        pa_threaded_mainloop_wait(connection_->loop());
    }
    // A valid index also marks the stream as running: onStreamState() reports a failure only from
    // here on, while earlier ones are thrown by the loop above.
    streamSource_ = pa_stream_get_device_index(stream_);
    outputRate_ = pa_stream_get_sample_spec(stream_)->rate;
    if (!listener_)
        listener_ = connection_->addListener([this](const PulseConnection::Event& e) { onServerEvent(e); });
}

// Loop locked.
void PulseCaptureEngine::closeStream() {
    // The query's callback holds a pointer to this engine, so it is cancelled even when there is
    // no stream left to close.
    if (serverInfoOp_) {
        pa_operation_cancel(serverInfoOp_);
        pa_operation_unref(std::exchange(serverInfoOp_, nullptr));
    }
    if (!stream_) return;
    // Callbacks are detached before disconnecting, so that closing the stream ourselves is not
    // reported as a change.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    streamSource_ = PA_INVALID_INDEX;
    outputRate_ = 0;
    ++generation_; // changes already reported for this stream are stale now
}

void PulseCaptureEngine::onRead(pa_stream* s, std::size_t, void* self) {
    auto* me = static_cast<PulseCaptureEngine*>(self);
    while (pa_stream_readable_size(s) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        // Zero bytes means the buffer is empty, and then nothing may be dropped. A hole has a size
        // but no data and still needs the drop below, or the next peek would return it again.
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
        // data is null for a hole in the stream: nothing to deliver.
        if (data && me->tap_ && me->frameBytes_ > 0) {
            const auto frames = static_cast<std::uint32_t>(bytes / me->frameBytes_);
            // The data is valid only until the drop, so the tap must copy whatever it keeps.
            if (frames > 0) me->tap_(data, frames);
        }
        pa_stream_drop(s);
    }
}

void PulseCaptureEngine::onStreamState(pa_stream* s, void* self) {
    auto* me = static_cast<PulseCaptureEngine*>(self);
    const auto state = pa_stream_get_state(s);
    // Killed by the server (its source went away with nowhere to move to) once running.
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && me->streamSource_ != PA_INVALID_INDEX)
        me->reportChange();
    // Wakes start(), which waits for the stream to become ready or fail.
    pa_threaded_mainloop_signal(me->connection_->loop(), 0);
}

void PulseCaptureEngine::onMoved(pa_stream* s, void* self) {
    auto* me = static_cast<PulseCaptureEngine*>(self);
    me->streamSource_ = pa_stream_get_device_index(s);
    me->reportChange();
}

void PulseCaptureEngine::onSuspended(pa_stream* s, void* self) {
    // Only suspending counts as a change; resuming gives 0 and an error a negative value, and both
    // are ignored.
    if (pa_stream_is_suspended(s) == 1) static_cast<PulseCaptureEngine*>(self)->reportChange();
}

void PulseCaptureEngine::onServerEvent(const PulseConnection::Event& event) {
    if (!stream_) return;
    if (event.connectionLost) {
        reportChange();
        return;
    }
    const auto facility = event.type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = event.type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && kind == PA_SUBSCRIPTION_EVENT_REMOVE &&
        event.index == streamSource_) {
        reportChange();
    } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER && kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
        // The server changed something: find out whether it was the default source.
        if (!serverInfoOp_)
            serverInfoOp_ = pa_context_get_server_info(connection_->context(),
                                                       &PulseCaptureEngine::onDefaultSource, this);
    }
}

void PulseCaptureEngine::onDefaultSource(pa_context*, const pa_server_info* info, void* self) {
    auto* me = static_cast<PulseCaptureEngine*>(self);
    // Releasing the finished query lets the next server event start a new one.
    if (me->serverInfoOp_) pa_operation_unref(std::exchange(me->serverInfoOp_, nullptr));
    if (!info || !me->stream_) return;
    const std::string name = info->default_source_name ? info->default_source_name : "";
    if (name != me->defaultSource_) {
        me->defaultSource_ = name;
        me->reportChange();
    }
}

void PulseCaptureEngine::reportChange() {
    const unsigned generation = generation_.load();
    // Queued, so the handler never runs on the loop thread or under its lock. Qt drops the call if
    // the engine is destroyed before it is delivered.
    QMetaObject::invokeMethod(
        this, [this, generation] { deliverChange(generation); }, Qt::QueuedConnection);
}

void PulseCaptureEngine::deliverChange(unsigned generation) {
    if (generation != generation_.load() || !stream_) return;
    // The first report starts the timer and later ones do not restart it: reports at 0, 30 and 90
    // ms give one handler call at about 100 ms, so a steady run of events cannot postpone it
    // forever.
    if (!coalesce_.isActive()) coalesce_.start();
}

bool PulseAudioSystem::reachable() {
    return PulseConnection::shared() != nullptr;
}

std::vector<InputSource> PulseAudioSystem::sources() {
    std::vector<InputSource> out;
    if (auto c = PulseConnection::shared())
        for (const auto& s : c->sources())
            out.push_back(toInput(s));
    return out;
}

// Unlike inputFormat(), this also returns a monitor, with isMonitor set for the caller to judge.
std::optional<InputSource> PulseAudioSystem::defaultSource() {
    auto c = PulseConnection::shared();
    if (!c) return std::nullopt;
    const auto info = c->serverInfo();
    if (!info || info->defaultSourceName.empty()) return std::nullopt;
    const auto source = c->source(info->defaultSourceName);
    if (!source) return std::nullopt;
    return toInput(*source);
}

std::unique_ptr<CaptureEngine> PulseAudioSystem::makeEngine() {
    return std::make_unique<PulseCaptureEngine>();
}

} // namespace sorvane::platform
