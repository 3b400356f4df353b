/*
 * Passes the files to the worker one at a time, each sent only after the transcript of the one
 * before has arrived. run() starts the worker and then suspends until finished() is emitted or the
 * time is up; meanwhile handle() reacts to the worker's messages and calls sendFile() for the next
 * file. index_ names the file in work and is −1 until the model is ready. finish() lets only the
 * first status through, after which further messages are ignored.
 */
#include "app/shell/SelfTest.h"

#include "core/base/DataFiles.h"
#include "ipc/PCMConverter.h"
#include "platform/AudioFile.h"

#include <QCoro/QCoroSignal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace sorvane::app {

namespace fs = std::filesystem;
using ipc::AppMessage;
namespace AppMessages = ipc::AppMessages;
using ipc::ModelStatus;
using ipc::WorkerMessage;

namespace {

// At 16 kHz with 2 bytes a sample, 1 ms takes 32 bytes, so 3200 / 32 = 100.
constexpr std::size_t audioFrameBytes = 3200; // 100 ms

// The arguments pass through C varargs, so they must be plain numbers or C strings that match the
// format. A result over 255 characters is cut.
std::string format(const char* fmt, auto... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

// write() may take only part of the text, so the loop goes on from what is done. An error ends it
// without a report, since this is itself the log.
void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

const std::vector<std::string>& SelfTest::extensions() {
    static const std::vector<std::string> list = {"pcm", "wav", "aiff", "aif"};
    return list;
}

// A variable that is set but empty gives an empty string, not none.
std::optional<std::string> SelfTest::pcmPath() {
    const char* value = std::getenv("SORVANE_SELFTEST");
    if (!value) return std::nullopt;
    return std::string(value);
}

SelfTest::Output SelfTest::standardOutput() {
    return Output{
        [](const std::string& text) { writeAll(STDERR_FILENO, "[selftest] " + text + "\n"); },
        [](const std::string& line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            // Flushed after each line, so that a program reading through a pipe gets each result
            // as it comes.
            std::fflush(stdout);
        },
    };
}

// A path that cannot be examined counts as a file, and the failure then shows when it is loaded. A
// folder that cannot be opened gives an empty list. Subfolders are not searched.
std::vector<fs::path> SelfTest::filesOf(const fs::path& path, bool& isFolder) {
    std::error_code ec;
    isFolder = fs::is_directory(path, ec);
    if (!isFolder) return {path};
    std::vector<fs::path> files;
    // The error_code forms are used because the plain constructor and ++ throw; on an error the
    // loop ends with the files found so far.
    for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        // The extension includes its dot: "take.wav" gives ".wav", compared as "wav". Under two
        // characters there is no extension, or only a dot.
        const std::string ext = it->path().extension().string();
        if (ext.size() < 2) continue;
        const auto& allowed = extensions();
        if (std::find(allowed.begin(), allowed.end(), ext.substr(1)) != allowed.end())
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes runs over the same folder comparable.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

ipc::Bytes SelfTest::loadAudio(const fs::path& file) {
    if (file.extension() == ".pcm") {
        std::string contents;
        try {
            contents = core::DataFiles::read(file);
        } catch (const fs::filesystem_error& e) {
            // Gives only the reason, as sendFile() puts the path in front of it.
            throw std::runtime_error("the file cannot be read (" + e.code().message() + ")");
        }
        return ipc::Bytes(contents.begin(), contents.end());
    }
    std::unique_ptr<ipc::PCMConverter> converter;
    ipc::Bytes pcm;
    // The format callback has to run before the first frames arrive, since they are converted
    // through the pointer it sets.
    platform::readAudioFile(
        file,
        // throws ConverterError for a format it cannot convert
        [&](const ipc::AudioFormat& format) { converter = std::make_unique<ipc::PCMConverter>(format); },
        [&](const float* frames, std::uint32_t count) {
            const ipc::Bytes piece = converter->convert(frames, count);
            pcm.insert(pcm.end(), piece.begin(), piece.end());
        });
    return pcm;
}

// 7,000 bytes give four frames: the start, then audio of 3,200, 3,200 and 600 bytes. Empty audio
// gives the start alone. The stop is left to sendFile(), which takes the time just before it.
std::vector<ipc::Bytes> SelfTest::dictationFrames(const ipc::Bytes& pcm) {
    std::vector<ipc::Bytes> frames{AppMessages::frame(AppMessage::dictationStart)};
    for (std::size_t at = 0; at < pcm.size(); at += audioFrameBytes) {
        const std::size_t n = std::min(audioFrameBytes, pcm.size() - at);
        frames.push_back(ipc::Framing::encode(ipc::FrameKind::audio, std::span(pcm).subspan(at, n)));
    }
    return frames;
}

SelfTest::SelfTest(HostFactory makeHost, fs::path home, Output output, QObject* parent)
    : QObject(parent), makeHost_(std::move(makeHost)), home_(std::move(home)), out_(std::move(output)) {}

SelfTest::~SelfTest() {
    // Covers a self-test destroyed before run() reaches its own stop; after a normal run the
    // worker is stopped a second time here.
    if (worker_) worker_->stop();
}

QCoro::Task<int> SelfTest::run(std::string path, std::chrono::milliseconds timeout) {
    files_ = filesOf(path, folder_);
    if (files_.empty()) {
        out_.log("no audio files in " + path);
        co_return 1;
    }
    worker_ = makeHost_();
    // The callbacks are set before start(), so that the worker's first message already finds them.
    worker_->onFailure = [this](const std::string& reason) {
        out_.log("worker failure: " + reason);
        finish(1);
    };
    worker_->onMessage = [this](const WorkerMessage& message) { handle(message); };
    // Started before the worker, so the total time logged at the end includes loading the model.
    clock_.start();
    worker_->start(home_);

    // The watchdog: a run that never finishes ends as a failure.
    const auto status = co_await qCoro(this, &SelfTest::finished, timeout);
    worker_->stop();
    // An empty status means that the timeout passed before finished() was emitted.
    if (!status) {
        out_.log("timed out");
        co_return 1;
    }
    co_return *status;
}

void SelfTest::finish(int status) {
    if (done_) return;
    done_ = true;
    Q_EMIT finished(status);
}

void SelfTest::handle(const WorkerMessage& message) {
    if (done_) return;
    if (const auto* m = std::get_if<WorkerMessage::ModelsStatus>(&message.value)) {
        const ModelStatus& status = m->status;
        std::string line = "models.status " + std::string(ModelStatus::rawValue(status.state));
        // Progress is a fraction: 0.42 is logged as " 42%".
        if (status.progress) line += format(" %.0f%%", *status.progress * 100);
        out_.log(line);
        if (status.state == ModelStatus::State::error) {
            out_.log("model error: " + status.message.value_or("?"));
            finish(1);
        } else if (status.state == ModelStatus::State::ready && index_ == -1) {
            // Leaving −1 here keeps a repeated ready status from starting the files over.
            index_ = 0;
            sendFile(0);
        }
    } else if (const auto* t = std::get_if<WorkerMessage::TranscriptFinal>(&message.value)) {
        // A transcript that arrives before any file was sent belongs to none and is dropped.
        if (index_ < 0 || static_cast<std::size_t>(index_) >= files_.size()) return;
        // Counts from just before the stop was sent and drops the fraction: 1,234,567,890 ns
        // become 1234 ms.
        const long long latencyMs = (clock_.nsecsElapsed() - sentAtNs_) / 1000000;
        if (folder_) {
            const nlohmann::json line = {
                {"audioMs", audioMs_},
                {"file", files_[static_cast<std::size_t>(index_)].filename().string()},
                {"latencyMs", latencyMs},
                {"text", t->text}};
            // dump() without an indent escapes line breaks in the text, so each file stays on one
            // output line.
            out_.print(line.dump());
        } else {
            out_.print(t->text);
        }
        ++index_;
        if (static_cast<std::size_t>(index_) < files_.size()) {
            sendFile(static_cast<std::size_t>(index_));
        } else {
            out_.log(format("ok: %d file(s) in %.1fs", static_cast<int>(files_.size()),
                            double(clock_.nsecsElapsed()) / 1e9));
            finish(0);
        }
    } else if (const auto* e = std::get_if<WorkerMessage::Error>(&message.value)) {
        // Only a warning: the run goes on and still waits for this file's transcript.
        if (e->code == "AUDIO_TOO_LONG") {
            out_.log("warning " + e->code + ": " + e->message);
        } else {
            out_.log("error " + e->code + ": " + e->message);
            finish(1);
        }
    } else if (const auto* u = std::get_if<WorkerMessage::Unknown>(&message.value)) {
        out_.log("ignoring " + u->type);
    }
}

void SelfTest::sendFile(std::size_t index) {
    const fs::path& file = files_[index];
    ipc::Bytes pcm;
    try {
        pcm = loadAudio(file);
    } catch (const std::exception& e) {
        out_.log("cannot read " + file.string() + ": " + e.what());
        // One unreadable file ends the whole run, even in a folder with more to come.
        finish(1);
        return;
    }
    // 32 bytes a millisecond: 64,000 bytes are 2000 ms.
    audioMs_ = static_cast<long long>(pcm.size() / 32);
    if (!folder_) out_.log(std::to_string(audioMs_) + " ms of 16 kHz PCM");
    // The audio is sent without pacing, so the latency can include work the worker still has to do
    // on it.
    for (auto& frame : dictationFrames(pcm))
        worker_->send(std::move(frame));
    // Taken after the audio and before the stop, so the time spent loading and sending the file
    // stays out of the latency.
    sentAtNs_ = clock_.nsecsElapsed();
    worker_->send(AppMessages::frame(AppMessage::dictationStop));
}

} // namespace sorvane::app
