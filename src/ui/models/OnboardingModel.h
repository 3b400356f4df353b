#pragma once
// The onboarding's logic and the permission rows it shares with the settings page: the current step
// (kept in the settings, so the window reopens there), whether "Continue" is allowed (microphone and
// accessibility granted), the permission rows with their requests, the practice box that receives the
// dictation while the practice step shows, the result line after a practice dictation, and finishing.

#include "app/dictation/DictationController.h"
#include "app/shell/Permissions.h"
#include "app/stores/AppSettings.h"
#include "app/stores/HistoryStore.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace sorvane::ui {

class OnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes it")
    // "welcome", "setup" or "tryIt".
    Q_PROPERTY(QString step READ step NOTIFY stepChanged)
    Q_PROPERTY(int stepIndex READ stepIndex NOTIFY stepChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY permissionsChanged)
    // {name, title, detail, granted} for microphone, accessibility, input monitoring.
    Q_PROPERTY(QVariantList permissionRows READ permissionRows NOTIFY permissionsChanged)
    Q_PROPERTY(QString keystrokeNote READ keystrokeNote NOTIFY permissionsChanged)
    Q_PROPERTY(QString setupLine READ setupLine CONSTANT)
    Q_PROPERTY(QString practiceText READ practiceText WRITE setPracticeText NOTIFY practiceTextChanged)
    Q_PROPERTY(QString result READ result NOTIFY resultChanged)

public:
    struct Inputs {
        app::AppSettings& settings;
        app::DictationController& dictation;
        app::TranscriptDelivery& delivery;
        app::HistoryStore& history;
        app::Permissions* permissions = nullptr;       // requests; none in tests of the rest
        std::function<QVariantMap()> permissionStates; // raw names → raw states, as the model publishes
        std::function<void()> refreshPermissions;
        std::function<void()> finished; // closes onboarding, opens the main window
        bool offline = false;
        // What typing into apps without accessibility needs on this desktop; none or empty: no line.
        std::function<QString()> keystrokeNote;
    };
    using Clock = std::function<QDateTime()>;

    explicit OnboardingModel(Inputs inputs, Clock clock = {}, QObject* parent = nullptr);
    ~OnboardingModel() override;

    QString step() const;
    int stepIndex() const;
    bool canContinue() const;
    QVariantList permissionRows() const;
    QString keystrokeNote() const { return in_.keystrokeNote ? in_.keystrokeNote() : QString(); }
    QString setupLine() const;
    QString practiceText() const { return practice_; }
    void setPracticeText(const QString& text);
    QString result() const { return result_; }

    Q_INVOKABLE void goTo(int step);
    Q_INVOKABLE void requestPermission(const QString& name);
    // The practice step appears or goes: the dictation's text goes into the box meanwhile.
    Q_INVOKABLE void beginPractice();
    Q_INVOKABLE void endPractice();
    Q_INVOKABLE void finish();
    // The transcript as the practice box receives it: after a space unless the box is empty or ends
    // with a space or a line feed.
    static QString appended(const QString& box, const QString& text);

public slots:
    void permissionsUpdated() { emit permissionsChanged(); }

signals:
    void stepChanged();
    void permissionsChanged();
    void practiceTextChanged();
    void resultChanged();

private:
    void dictationChanged();

    Inputs in_;
    Clock clock_;
    QString practice_;
    QString result_;
};

} // namespace sorvane::ui
