/*
 * Carries one dictation from start to verdict with a stage counter that goes from 0 to 3. run()
 * arms the watchdog and queues step() after each change of model status or dictation state; step()
 * then compares the current states with the stage and does at most one thing. Two timers armed at
 * stage 2 lead out of listening: one calls speak(), the other moves to stage 3 and stops the
 * dictation. The endings go through finish(), which hands the exit status to the output's
 * callback.
 */
#include "app/shell/Autopilot.h"

#include <QStandardPaths>
#include <QTimer>

namespace sorvane::app {

// The words must stay in lower case, since evaluate() looks them up in a lower-cased transcript.
const QStringList& Autopilot::keyWords() {
    static const QStringList words{"listening", "microphone", "quick", "brown", "fox", "lazy", "dog"};
    return words;
}

bool Autopilot::enabled() {
    return qEnvironmentVariableIsSet("SORVANE_AUTOPILOT");
}

std::optional<QStringList> Autopilot::speaker() {
    const QString text = QString::fromUtf8(sentence);
    if (const QString flite = QStandardPaths::findExecutable("flite"); !flite.isEmpty())
        return QStringList{flite, "-voice", "slt", "-t", text};
    if (const QString espeak = QStandardPaths::findExecutable("espeak-ng"); !espeak.isEmpty())
        return QStringList{espeak, text};
    // Without --wait, spd-say returns once the text is queued; with it, the process lasts as long
    // as the speech.
    if (const QString spd = QStandardPaths::findExecutable("spd-say"); !spd.isEmpty())
        return QStringList{spd, "--wait", text};
    return std::nullopt;
}

// Each word counts once, however often it occurs, and also inside a longer word. "The quick brown
// fox" gives "3/7 key words: quick, brown, fox" and fails; with "lazy" added it passes. An empty
// transcript finds 0.
std::pair<QString, bool> Autopilot::evaluate(const QString& transcript) {
    const QString lower = transcript.toLower();
    QStringList found;
    for (const QString& word : keyWords())
        if (lower.contains(word)) found << word;
    const QString summary = QStringLiteral("%1/%2 key words: %3")
                                .arg(found.size())
                                .arg(keyWords().size())
                                .arg(found.join(QStringLiteral(", ")));
    return {summary, found.size() >= 4};
}

Autopilot::Autopilot(Application& app, Output output, QObject* parent)
    : Autopilot(app, std::move(output), Timing{}, parent) {}

Autopilot::Autopilot(Application& app, Output output, Timing timing, QObject* parent)
    : QObject(parent), app_(app), output_(std::move(output)), timing_(timing) {}

void Autopilot::run() {
    output_.log(QStringLiteral("waiting for model"));
    QTimer::singleShot(timing_.watchdog, this, [this] {
        output_.log(QStringLiteral("timed out at stage %1").arg(stage_));
        finish(1);
    });
    // The model status and the dictation state, looked at again after every change of either.
    const auto later = [this] { QMetaObject::invokeMethod(this, &Autopilot::step, Qt::QueuedConnection); };
    connect(&app_.asr(), &ASRService::modelStatusChanged, this, later);
    connect(&app_.dictation(), &DictationController::stateChanged, this, later);
    // A model that is already ready may send no further change, so the first look is queued by
    // hand.
    later();
}

void Autopilot::step() {
    using Case = core::DictationState::Case;
    DictationController& dictation = app_.dictation();
    const core::DictationState& state = dictation.state();
    if (state.which == Case::idle && stage_ == 0 &&
        app_.asr().modelStatus().state == ipc::ModelStatus::State::ready) {
        // Raised before the toggle, so that another look while still idle cannot toggle again.
        stage_ = 1;
        output_.log(QStringLiteral("model ready, starting dictation"));
        app_.actions().toggleDictation();
    } else if (state.which == Case::listening && stage_ == 1) {
        stage_ = 2;
        const QString device = qEnvironmentVariable("SORVANE_AUTOPILOT_SAY_DEVICE");
        output_.log(QStringLiteral("listening; speaking test sentence via ") +
                    (device.isEmpty() ? QStringLiteral("default output") : device));
        // Limits the peak logged at the stop to the sound recorded from here on.
        dictation.recorder().resetPeakSample();
        QTimer::singleShot(timing_.speakAfter, this, &Autopilot::speak);
        // Both delays count from this moment: with the default timing, speech starts at 0.5 s and
        // the stop comes at 8 s, leaving 7.5 s for the sentence.
        QTimer::singleShot(timing_.stopAfter, this, [this] {
            // Set before the toggle, because the transcript is judged only at stage 3.
            stage_ = 3;
            output_.log(
                QStringLiteral("input peak %1 / 32767; stopping").arg(app_.dictation().recorder().peakSample()));
            app_.actions().toggleDictation();
        });
    } else if (state.which == Case::error) {
        output_.log(QStringLiteral("error: ") + QString::fromStdString(state.message));
        finish(1);
    } else if ((state.which == Case::done || state.which == Case::nothingHeard) && stage_ == 3) {
        const QString transcript = app_.delivery().lastTranscriptText();
        output_.print(transcript);
        const auto [summary, passed] = evaluate(transcript);
        output_.log((passed ? QStringLiteral("PASS ") : QStringLiteral("FAIL ")) + summary);
        finish(passed ? 0 : 1);
    }
}

void Autopilot::speak() {
    const auto command = speaker();
    if (!command) {
        output_.log(
            QStringLiteral("say failed: no speech synthesiser (flite, espeak-ng or spd-say) is installed"));
        finish(1);
        return;
    }
    // Held in a member because destroying a QProcess kills its program, which must go on speaking
    // after this function returns.
    say_ = std::make_unique<QProcess>();
    // setProcessEnvironment() replaces the whole environment, so the sink is added to a copy of
    // the current one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString device = qEnvironmentVariable("SORVANE_AUTOPILOT_SAY_DEVICE");
    if (!device.isEmpty()) environment.insert(QStringLiteral("PULSE_SINK"), device);
    say_->setProcessEnvironment(environment);
    say_->setProgram(command->front());
    say_->setArguments(command->mid(1));
    say_->start();
    // Blocks for up to five seconds until the program has started, not until it has spoken.
    if (!say_->waitForStarted(5000)) {
        output_.log(QStringLiteral("say failed: ") + say_->errorString());
        finish(1);
    }
}

} // namespace sorvane::app
