/*
 * Plays short sounds from the server's sample cache, uploading each on its first use. play() gets
 * the decoded sound from pcm(), then either plays the cached sample or opens an upload stream and
 * notes that the sound is wanted. Upload::onState() later runs on the loop thread, writes the data
 * and plays the sound once the server has it. Both sides share Samples under the loop's lock, and
 * an upload holds its own reference because play() replaces samples_ when the connection changes.
 */
#include "platform/pulse/PulseSoundPlayer.h"

#include "platform/AudioFile.h"
#include "platform/Log.h"
#include "platform/pulse/PulseConnection.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sorvane::platform {

// Names uploaded to (or on their way to) one connection's server. Only touched with the loop locked.
struct PulseSoundPlayer::Samples {
    std::set<std::string> uploaded;
    std::set<std::string> uploading;
    // Names asked for while their upload runs. As this is a set, three requests during one upload
    // give one playback.
    std::set<std::string> playWhenUploaded;
};

namespace {

void playSample(pa_context* context, const std::string& sample) {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
    // A null device means the default sink. This can run on the loop's own thread, where waiting
    // is not possible, so the operation is released without being awaited.
    if (pa_operation* op = pa_context_play_sample_with_proplist(context, sample.c_str(), nullptr,
                                                                PA_VOLUME_NORM, props, nullptr, nullptr))
        pa_operation_unref(op);
    pa_proplist_free(props);
}

// One upload to the sample cache; owns itself until the server has taken the sound or refused it.
struct Upload {
    std::shared_ptr<PulseSoundPlayer::Samples> samples;
    std::string name;
    std::vector<std::int16_t> pcm;

    static void onState(pa_stream* stream, void* self) {
        auto* upload = static_cast<Upload*>(self);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            // The data goes out in one piece, exactly the byte count announced to
            // pa_stream_connect_upload(). Finishing makes the server store it and brings the
            // stream to PA_STREAM_TERMINATED.
            pa_stream_write(stream, upload->pcm.data(), upload->pcm.size() * sizeof(std::int16_t), nullptr, 0,
                            PA_SEEK_RELATIVE);
            pa_stream_finish_upload(stream);
            return;
        case PA_STREAM_TERMINATED: {
            auto& s = *upload->samples;
            s.uploading.erase(upload->name);
            s.uploaded.insert(upload->name);
            if (s.playWhenUploaded.erase(upload->name))
                playSample(pa_stream_get_context(stream), PulseSoundPlayer::sampleName(upload->name));
            break;
        }
        // A failed upload leaves its name in none of the sets, so the next play() tries again.
        case PA_STREAM_FAILED:
            upload->samples->uploading.erase(upload->name);
            upload->samples->playWhenUploaded.erase(upload->name);
            break;
        default:
            return;
        }
        // Reached only in a final state. The callback goes first, so nothing can reach the upload
        // once it is deleted.
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        delete upload;
    }
};

} // namespace

PulseSoundPlayer::PulseSoundPlayer(std::filesystem::path folder) : folder_(std::move(folder)) {}

PulseSoundPlayer::~PulseSoundPlayer() = default;

const std::vector<std::int16_t>* PulseSoundPlayer::pcm(const std::string& name, std::uint32_t& rate) {
    // A failure is cached too: the entry exists after the first try, so an unreadable file is
    // logged once and not read again.
    auto [it, fresh] = loaded_.try_emplace(name);
    Loaded& sound = it->second;
    if (fresh) {
        try {
            std::uint32_t channels = 1;
            readAudioFile(
                folder_ / (name + ".wav"),
                [&](const ipc::AudioFormat& f) {
                    sound.rate = static_cast<std::uint32_t>(f.sampleRate);
                    channels = f.channels;
                },
                [&](const float* frames, std::uint32_t count) {
                    for (std::uint32_t i = 0; i < count; ++i) {
                        float sum = 0; // down-mixed to mono: these are short interface sounds
                        for (std::uint32_t c = 0; c < channels; ++c)
                            sum += frames[i * channels + c];
                        // Dividing by the channel count gives the average: stereo values 0.5 and
                        // 0.25 sum to 0.75, average 0.375 and become 12288.
                        const float v = std::clamp(sum / float(channels), -1.0f, 1.0f);
                        sound.pcm.push_back(static_cast<std::int16_t>(std::lrint(v * 32767.0f)));
                    }
                });
            // Skipped when reading throws, so a sound cut short is not played even if some of its
            // samples were stored.
            sound.ok = !sound.pcm.empty();
        } catch (const std::exception& e) {
            systemLog(QString("Sorvane: could not read the sound %1: %2")
                          .arg(QString::fromStdString(name), QString::fromUtf8(e.what())));
        }
    }
    rate = sound.rate;
    // std::map keeps its entries in place, so the pointer stays valid when other sounds are
    // loaded.
    return sound.ok ? &sound.pcm : nullptr;
}

void PulseSoundPlayer::play(const std::string& name) {
    std::uint32_t rate = 0;
    const auto* data = pcm(name, rate);
    if (!data) return;
    const auto connection = PulseConnection::shared();
    if (!connection) return;
    if (connection != connection_) { // a new server (or the first): nothing of ours is cached there
        connection_ = connection;
        samples_ = std::make_shared<Samples>();
    }

    PulseLock lock(connection->loop());
    Samples& s = *samples_;
    if (s.uploaded.contains(name)) {
        playSample(connection->context(), sampleName(name));
        return;
    }
    s.playWhenUploaded.insert(name);
    // Already on its way: the note just made is enough for onState() to play it.
    if (!s.uploading.insert(name).second) return;

    const pa_sample_spec spec{PA_SAMPLE_S16NE, rate, 1};
    // The stream's name becomes the sample's name in the cache, the one playSample() asks for.
    pa_stream* stream = pa_stream_new(connection->context(), sampleName(name).c_str(), &spec, nullptr);
    if (!stream) {
        s.uploading.erase(name);
        s.playWhenUploaded.erase(name);
        return;
    }
    auto* upload = new Upload{samples_, name, *data};
    pa_stream_set_state_callback(stream, &Upload::onState, upload);
    if (pa_stream_connect_upload(stream, data->size() * sizeof(std::int16_t)) < 0) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        delete upload;
        s.uploading.erase(name);
        s.playWhenUploaded.erase(name);
    }
}

} // namespace sorvane::platform
