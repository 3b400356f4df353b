#pragma once
// The autopilot (SORVANE_AUTOPILOT): runs the launched application end to end without a person. It waits
// for the speech model, starts a dictation as the toggle shortcut does, has a speech synthesiser
// (flite, else espeak-ng, else spd-say) speak a known sentence into the output whose monitor is the
// microphone (SORVANE_AUTOPILOT_SAY_DEVICE, handed over as PULSE_SINK), stops after eight seconds and
// checks that the transcript holds at least four of seven key words. Progress goes to standard error as
// "[autopilot] " lines, the transcript to standard output; the run ends the process with status 0 or 1.

#include "app/shell/Application.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvane::app {

class Autopilot : public QObject {
    Q_OBJECT
public:
    static constexpr const char* sentence =
        "Sorvane is listening through the microphone. The quick brown fox jumps over the lazy dog.";
    static const QStringList& keyWords();

    struct Timing {
        std::chrono::milliseconds speakAfter{500};
        std::chrono::milliseconds stopAfter{8000};
        std::chrono::milliseconds watchdog{300000};
    };
    struct Output {
        std::function<void(const QString&)> log;   // one "[autopilot] " line, without the prefix
        std::function<void(const QString&)> print; // the transcript on standard output
        std::function<void(int)> exit;             // ends the run with a status
    };

    // Whether SORVANE_AUTOPILOT is set.
    static bool enabled();
    // The synthesiser's program and arguments for the sentence: flite, espeak-ng or spd-say, whichever
    // is installed first; none when none is.
    static std::optional<QStringList> speaker();
    // "5/7 key words: quick, brown, fox, lazy, dog" and whether it passes (at least 4).
    static std::pair<QString, bool> evaluate(const QString& transcript);

    Autopilot(Application& app, Output output, QObject* parent = nullptr);
    Autopilot(Application& app, Output output, Timing timing, QObject* parent = nullptr);

    // Starts the run (the watchdog, then waiting for the model).
    void run();
    int stage() const { return stage_; }

private:
    void step();
    void speak();
    void finish(int status) { output_.exit(status); }

    Application& app_;
    Output output_;
    Timing timing_;
    int stage_ = 0;
    std::unique_ptr<QProcess> say_;
};

} // namespace sorvane::app
