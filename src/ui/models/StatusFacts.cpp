/*
 * Turns the state of the speech service, the dictation controller and the settings into the
 * wording the views bind to. Nothing is cached: a getter asks these sources at the moment it is
 * read and mostly leaves the phrasing to the texts functions. One changed() signal stands for all
 * the properties, so a single watched change makes the views read them all again. The speech
 * service has no connection here, so its changes show only after an outside call to update().
 */
#include "ui/models/StatusFacts.h"

#include "ui/models/Texts.h"

namespace sorvane::ui {

namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

StatusFacts::StatusFacts(const app::SpeechService& asr, app::DictationController& dictation,
                         app::AppSettings& settings, QObject* parent)
    : QObject(parent), asr_(asr), dictation_(dictation), settings_(settings) {
    // The key, its mode and the retention are watched because texts below depend on them; without
    // these connections the views would keep the old wording.
    connect(&dictation_, &app::DictationController::stateChanged, this, &StatusFacts::update);
    connect(&settings_, &app::AppSettings::dictationKeyChanged, this, &StatusFacts::update);
    connect(&settings_, &app::AppSettings::dictationKeyModeChanged, this, &StatusFacts::update);
    connect(&settings_, &app::AppSettings::historyRetentionChanged, this, &StatusFacts::update);
}

bool StatusFacts::listening() const {
    return dictation_.state().which == core::DictationState::Case::listening;
}

QString StatusFacts::statusText() const {
    return texts::describe({asr_.isReady(), asr_.restarting(), asr_.modelStatus()}, dictation_.state());
}

// While the service is ready the title stays the same, even during a dictation; the status text
// shows only when it is not.
QString StatusFacts::sidebarTitle() const {
    return asr_.isReady() ? QStringLiteral("On-device · Offline") : statusText();
}

QString StatusFacts::dictateTitle() const {
    return listening() ? QStringLiteral("Stop Dictation") : QStringLiteral("Start Dictation");
}

QString StatusFacts::modelState() const {
    return qs(ipc::ModelStatus::rawValue(asr_.modelStatus().state));
}

QString StatusFacts::settingsModelStatus() const {
    return texts::settingsModelStatus(asr_.modelStatus());
}

QString StatusFacts::onboardingModelStatus() const {
    return texts::onboardingModelStatus(asr_.modelStatus(), settings_.speechModel().bytes);
}

double StatusFacts::onboardingModelProgress() const {
    return texts::onboardingModelProgress(asr_.modelStatus());
}

QString StatusFacts::keyLabel() const {
    return qs(core::DictationKeys::label(settings_.dictationKey()));
}

QString StatusFacts::homeSubtitle() const {
    return texts::homeSubtitle(settings_.dictationKey(), settings_.dictationKeyMode());
}

QString StatusFacts::emptyHistoryLine() const {
    if (settings_.historyRetention() == core::HistoryRetention::off)
        return QStringLiteral("History is off in Settings › Privacy.");
    return texts::holdOrTap(settings_.dictationKeyMode()) + u' ' +
           qs(core::DictationKeys::spoken(settings_.dictationKey())) +
           QStringLiteral(" in any app and start talking.");
}

QString StatusFacts::practiceInstruction() const {
    return texts::practiceInstruction(settings_.dictationKey(), settings_.dictationKeyMode());
}

QString StatusFacts::shortcutDetail() const {
    return settings_.dictationKeyMode() == core::DictationKeyMode::hold
               ? QStringLiteral("Hold to talk, release to insert")
               : QStringLiteral("Hands-free: tap once to start, again to stop");
}

// Reads the clock on each call. No signal tells of a passing hour, so a view that stays open has
// to call it again for the next greeting.
QString StatusFacts::greeting() const {
    return texts::greeting(QDateTime::currentDateTime());
}

} // namespace sorvane::ui
