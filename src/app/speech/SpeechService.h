#pragma once
// What a dictation needs of the speech service: whether it can take a dictation, the model's status,
// opening a dictation (an audio sink the recorder feeds from its own thread), finishing it with its
// transcript, cancelling it, and word of a lost recording or of the audio limit. ASRService is the real
// one; the dictation controller's tests use a scripted one.

#include "ipc/Messages.h"
#include "text/Casing.h"

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>
#include <span>
#include <string>

namespace sorvane::app {

class ASRError : public std::exception {
public:
    enum class Case { worker, notReady, busy, workerRestarted };
    static ASRError worker(QString code, QString message);
    static ASRError notReady() { return ASRError(Case::notReady); }
    static ASRError busy() { return ASRError(Case::busy); }
    static ASRError workerRestarted() { return ASRError(Case::workerRestarted); }

    Case which() const { return case_; }
    const QString& code() const { return code_; }
    // The text shown to the user.
    QString text() const;
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    explicit ASRError(Case c, QString code = {}, QString message = {});
    Case case_;
    QString code_, message_;
    std::string utf8_;
};

// Ships one chunk of 16 kHz mono PCM to the worker a dictation was opened on. Callable from any
// thread; never blocks, never fails.
using AudioSink = std::function<void(std::span<const std::uint8_t>)>;

class SpeechService {
public:
    virtual ~SpeechService() = default;

    // The model is ready and no restart is pending.
    virtual bool isReady() const = 0;
    virtual const ipc::ModelStatus& modelStatus() const = 0;
    virtual bool restarting() const = 0;
    // Opens a dictation; fails with notReady or busy.
    virtual QCoro::Task<AudioSink> begin() = 0;
    // Ends the open dictation and gives its transcript; fails with workerRestarted, notReady or worker.
    virtual QCoro::Task<QString> finish() = 0;
    virtual void cancel() = 0;
    // The soft breaks of the last transcript.
    virtual const text::SoftBreaks& lastSoftBreaks() const = 0;

    // Called on the main thread: the worker was lost during a recording; a dictation reached the
    // worker's audio limit.
    std::function<void()> onRecordingLost;
    std::function<void()> onAudioLimit;
};

} // namespace sorvane::app
