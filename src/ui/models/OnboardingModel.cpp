/*
 * Turns the stored onboarding step, the permission states and the dictation's events into what the
 * onboarding pages show, and passes the pages' choices on to the settings and permissions. The
 * step and the permission states are read from their sources at each call, so just the practice
 * text and its result line are kept here. The practice box takes transcripts through the
 * delivery's captureTarget, which beginPractice sets and endPractice, finish and the destructor
 * clear. The result line comes separately, from the history entry found when the dictation reaches
 * its done state.
 */
#include "ui/models/OnboardingModel.h"

#include "ui/models/Texts.h"

namespace sorvane::ui {

namespace {

struct PermissionRow {
    core::Permission permission;
    // Both the key looked up in the permission states and the text requestPermission compares, so
    // it must match the published raw names exactly. A name that differs would show as not
    // granted.
    const char* name;
    const char* title;
    const char* detail;
};

constexpr PermissionRow rows[] = {
    {core::Permission::microphone, "microphone", "Microphone", "Needed to hear your voice"},
    {core::Permission::accessibility, "accessibility", "Accessibility",
     "Lets Sorvane notice the shortcut and type into any app"},
    {core::Permission::inputMonitoring, "inputMonitoring", "Input Monitoring",
     "Optional backup for the shortcut"},
};

// Requests a permission and then has the model read them all again.
QCoro::Task<> request(app::Permissions& permissions, core::Permission permission,
                      std::function<void()> refresh) {
    auto asking = permissions.request(permission);
    co_await asking;
    if (refresh) refresh();
}

} // namespace

OnboardingModel::OnboardingModel(Inputs inputs, Clock clock, QObject* parent)
    : QObject(parent), in_(std::move(inputs)), clock_(std::move(clock)) {
    connect(&in_.settings, &app::AppSettings::onboardingStepChanged, this, &OnboardingModel::stepChanged);
    connect(&in_.dictation, &app::DictationController::stateChanged, this,
            &OnboardingModel::dictationChanged);
}

OnboardingModel::~OnboardingModel() {
    // The capture function holds this, so it must not stay in the delivery after the model is
    // gone.
    endPractice();
}

QString OnboardingModel::step() const {
    switch (in_.settings.onboardingStep()) {
    case 1:
        return QStringLiteral("setup");
    case 2:
        return QStringLiteral("tryIt");
    default:
        return QStringLiteral("welcome");
    }
}

int OnboardingModel::stepIndex() const {
    const int stored = in_.settings.onboardingStep();
    return stored == 1 || stored == 2 ? stored : 0;
}

bool OnboardingModel::canContinue() const {
    // Without a state source the map is empty, and a missing name reads as an empty string, so
    // Continue stays off.
    const QVariantMap states = in_.permissionStates ? in_.permissionStates() : QVariantMap();
    return states.value("microphone").toString() == "granted" &&
           states.value("accessibility").toString() == "granted";
}

QVariantList OnboardingModel::permissionRows() const {
    const QVariantMap states = in_.permissionStates ? in_.permissionStates() : QVariantMap();
    QVariantList list;
    for (const auto& row : rows)
        list << QVariantMap{{"name", row.name},
                            {"title", row.title},
                            {"detail", row.detail},
                            {"granted", states.value(row.name).toString() == "granted"}};
    return list;
}

QString OnboardingModel::setupLine() const {
    return in_.offline
               ? QStringLiteral("Everything runs locally — no account, no internet needed.")
               : QStringLiteral("Everything runs locally — no account, no internet needed after setup.");
}

void OnboardingModel::setPracticeText(const QString& text) {
    if (text == practice_) return;
    practice_ = text;
    emit practiceTextChanged();
}

void OnboardingModel::goTo(int step) {
    // stepChanged isn't emitted here: it comes back through the settings' own signal.
    in_.settings.setOnboardingStep(step);
}

void OnboardingModel::requestPermission(const QString& name) {
    if (!in_.permissions) return;
    for (const auto& row : rows)
        if (name == QLatin1String(row.name)) {
            auto task = request(*in_.permissions, row.permission, in_.refreshPermissions);
            Q_UNUSED(task); // runs to its end on its own
        }
}

QString OnboardingModel::appended(const QString& box, const QString& text) {
    if (box.isEmpty() || box.endsWith(u' ') || box.endsWith(u'\n')) return box + text;
    return box + u' ' + text;
}

void OnboardingModel::beginPractice() {
    // practice_ is read when a transcript arrives, so edits made in the box since beginPractice
    // are kept: "Hello" and then "world" gives "Hello world".
    in_.delivery.captureTarget = [this](const QString& text) { setPracticeText(appended(practice_, text)); };
}

void OnboardingModel::endPractice() {
    in_.delivery.captureTarget = nullptr;
}

void OnboardingModel::dictationChanged() {
    if (in_.dictation.state().which != core::DictationState::Case::done) return;
    const auto& entries = in_.history.entries();
    if (entries.empty()) return;
    const core::HistoryEntry& newest = entries.front();
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    const double age = double(now.toMSecsSinceEpoch()) / 1000 - newest.date.unixSeconds();
    // Keeps an older entry from being taken for the dictation just done: one 4.9 seconds old gives
    // a result, one 5 seconds old leaves the previous line as it was.
    if (age >= 5) return;
    result_ = texts::practiceResult(newest.wordCount(), newest.durationMs);
    emit resultChanged();
}

void OnboardingModel::finish() {
    endPractice();
    in_.settings.setOnboardingDone(true);
    if (in_.finished) in_.finished();
}

} // namespace sorvane::ui
