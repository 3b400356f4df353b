/*
 * Drives a live worker from a test. Audio and control messages go out through the host as encoded
 * frames, while the host's callbacks append what comes back to two vectors. The query methods scan
 * those vectors afresh, in order of arrival, so they reflect the moment of the call. A test
 * usually sends, waits with a condition that pumps the Qt event loop, then reads.
 */
#pragma once
// The real speech worker behind a worker host for the worker's process tests: everything it said, its
// model statuses and replies, dictations of synthesised speech, and a scratch folder per test program.

#include "app/AppFacts.h"
#include "app/Backends.h"
#include "app/speech/WorkerHost.h"
#include "support/TempFolder.h"
#include "support/WorkerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sorvane::testing {

namespace fs = std::filesystem;
using ipc::AppMessage;
using ipc::ModelStatus;
using ipc::WorkerMessage;

// One scratch folder (model copies, archives) for the test program, removed when it ends.
inline const fs::path& scratch() {
    static const sorvane::testing::TempFolder folder;
    return folder.path();
}

inline ipc::Bytes speech(const std::string& text, const std::string& voice = "slt") {
    return sorvane::testing::speechPcm(scratch(), text, voice);
}

inline ipc::Bytes silence(double seconds) {
    // The sample count is cut to a whole number before it is doubled, so the byte count stays
    // even: 0.25 s gives 4000 samples, or 8000 zero bytes.
    return ipc::Bytes(static_cast<std::size_t>(seconds * 16000) * 2, 0);
}

inline ipc::Bytes concat(std::initializer_list<ipc::Bytes> parts) {
    ipc::Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One real worker behind a host, with everything it said.
class WorkerRun {
public:
    explicit WorkerRun(const fs::path& home, const app::WorkerModel& model = {}) {
        // Both callbacks are set before the start so that nothing said early is lost. They capture
        // this, so the object must stay at one address.
        host.onMessage = [this](const WorkerMessage& m) { messages.push_back(m); };
        host.onFailure = [this](const std::string& f) { failures.push_back(f); };
        host.start(home, model);
    }
    // The vectors are declared after host and so destroyed before it. Stopping here, while they
    // still exist, keeps a callback during the stop from writing to a dead vector.
    ~WorkerRun() { host.stop(); }

    bool waitUntil(const std::function<bool()>& pred, int seconds = 120) {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < seconds * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more after the deadline, so a condition met in the last pass still counts.
        return pred();
    }
    std::vector<ModelStatus> statuses() const {
        std::vector<ModelStatus> out;
        for (const auto& m : messages)
            if (const auto* s = std::get_if<WorkerMessage::ModelsStatus>(&m.value)) out.push_back(s->status);
        return out;
    }
    bool lastStateIs(ModelStatus::State state) const {
        const auto s = statuses();
        return !s.empty() && s.back().state == state;
    }
    // An error status also ends the wait, so a failed model returns false early instead of using
    // up the timeout. A state already reached returns at once.
    bool waitForState(ModelStatus::State state, int seconds = 120) {
        return waitUntil([&] { return lastStateIs(state) || lastStateIs(ModelStatus::State::error); },
                         seconds) &&
               lastStateIs(state);
    }
    // transcript.final and error replies, the AUDIO_TOO_LONG notice excluded.
    std::vector<WorkerMessage> replies() const {
        std::vector<WorkerMessage> out;
        for (const auto& m : messages) {
            if (std::holds_alternative<WorkerMessage::TranscriptFinal>(m.value)) out.push_back(m);
            if (const auto* e = std::get_if<WorkerMessage::Error>(&m.value); e && e->code != "AUDIO_TOO_LONG")
                out.push_back(m);
        }
        return out;
    }
    void send(AppMessage m) { host.send(ipc::AppMessages::frame(m)); }
    void sendAudio(const ipc::Bytes& pcm, std::size_t piece = 3200) {
        // The default of 3200 bytes is 100 ms of 16-bit audio at 16 kHz, sent without pauses. A
        // 7000-byte clip goes out as 3200, 3200 and 600; piece must not be 0.
        for (std::size_t at = 0; at < pcm.size(); at += piece) {
            const std::size_t n = std::min(piece, pcm.size() - at);
            host.send(ipc::Framing::encode(ipc::FrameKind::audio, std::span(pcm).subspan(at, n)));
        }
    }
    void dictate(const ipc::Bytes& pcm, std::size_t piece = 3200) {
        send(AppMessage::dictationStart);
        sendAudio(pcm, piece);
        send(AppMessage::dictationStop);
    }
    std::string transcript(std::size_t index) const {
        const auto r = replies();
        if (index >= r.size()) return "<none>";
        if (const auto* t = std::get_if<WorkerMessage::TranscriptFinal>(&r[index].value)) return t->text;
        return "<error>";
    }

    app::WorkerHost host{app::Backends::workletRuntime(app::appResourceDir())};
    std::vector<WorkerMessage> messages;
    std::vector<std::string> failures;
};

inline fs::path sharedHome() {
    return scratch() / "home";
}

// Counts the listed words found at least once, as substrings of the lowered text, so they must be
// given in lower case; "one" is also found in "phone".
inline int countWords(const std::string& text, const std::vector<std::string>& words) {
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int n = 0;
    for (const auto& w : words)
        n += lower.find(w) != std::string::npos;
    return n;
}

struct EnvGuard {
    explicit EnvGuard(const std::string& url) { ::setenv("SORVANE_MODEL_URL", url.c_str(), 1); }
    EnvGuard() { ::unsetenv("SORVANE_MODEL_URL"); }
    ~EnvGuard() { ::unsetenv("SORVANE_MODEL_URL"); }
};

} // namespace sorvane::testing
