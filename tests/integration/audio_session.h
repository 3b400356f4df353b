#pragma once
// Helpers for audio tests inside the headless session (tests/session): pactl, playing into the virtual
// microphone, writing test tones, and waiting on the main thread's event loop.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sndfile.h>
#include <string>
#include <vector>

namespace sorvane::testing {

inline std::string sessionEnv(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v ? v : fallback;
}

inline std::string micName() {
    return sessionEnv("SORVANE_SESSION_MIC", "sorvane_mic");
}
inline std::string micFeed() {
    return sessionEnv("SORVANE_SESSION_MIC_FEED", "sorvane_mic_feed");
}
inline std::string speakerName() {
    return sessionEnv("SORVANE_SESSION_SPEAKER", "sorvane_speaker");
}
inline std::string scratch(const std::string& file) {
    return sessionEnv("SORVANE_SESSION_TMP", "/tmp") + "/" + file;
}

// Runs a command to its end; returns its standard output, or none when it failed.
inline std::optional<QByteArray> run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

inline std::optional<QByteArray> pactl(const QStringList& args) {
    return run("pactl", args);
}

// Loads a second microphone (a remap of the microphone feed's monitor); returns the module index.
inline std::optional<int> loadMicrophone(const std::string& name, const std::string& description) {
    const auto out = pactl({"load-module", "module-remap-source",
                            QString::fromStdString("master=" + micFeed() + ".monitor"),
                            QString::fromStdString("source_name=" + name),
                            QString::fromStdString("source_properties=device.description=" + description)});
    if (!out) return std::nullopt;
    return out->trimmed().toInt();
}

// Index of the source output (record stream) whose media.name is name.
inline std::optional<int> sourceOutput(const char* mediaName) {
    const auto out = pactl({"-f", "json", "list", "source-outputs"});
    if (!out) return std::nullopt;
    for (const auto& v : QJsonDocument::fromJson(*out).array()) {
        const auto o = v.toObject();
        if (o["properties"].toObject()["media.name"].toString() == mediaName) return o["index"].toInt();
    }
    return std::nullopt;
}

inline bool sinkMuted(const std::string& sink) {
    const auto out = pactl({"get-sink-mute", QString::fromStdString(sink)});
    return out && out->contains("yes");
}

// Plays a file into the virtual microphone in real time; returns once it has been played.
inline bool playIntoMic(const std::string& file) {
    return run(QString::fromStdString(sessionEnv("SORVANE_SESSION_PLAY_INTO_MIC", "play-into-mic")),
               {QString::fromStdString(file)})
        .has_value();
}

// Writes a 48 kHz stereo float WAV of a sine (same on both channels) of the given amplitude.
inline bool writeTone(const std::string& path, double amplitude, double seconds, double hz = 1000) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const auto frames = static_cast<std::size_t>(seconds * 48000);
    std::vector<float> data(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        data[2 * i] = data[2 * i + 1] = float(amplitude * std::sin(2 * M_PI * hz * double(i) / 48000.0));
    const bool ok = sf_writef_float(f, data.data(), sf_count_t(frames)) == sf_count_t(frames);
    sf_close(f);
    return ok;
}

// Mono 16-bit samples of a WAV file.
inline std::vector<std::int16_t> readMono16(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<short> data(std::size_t(info.frames) * info.channels);
    sf_readf_short(f, data.data(), info.frames);
    sf_close(f);
    std::vector<std::int16_t> mono(std::size_t(info.frames));
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = data[i * info.channels];
    return mono;
}

template <typename F>
bool waitUntil(F predicate, int timeoutMs = 10000) {
    return QTest::qWaitFor(predicate, timeoutMs);
}

} // namespace sorvane::testing
