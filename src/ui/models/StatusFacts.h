#pragma once
// What the pages say about the speech model, the dictation and the dictation key, as properties for the
// views: the one-line model status, the sidebar's status title, the dictation button's title, the home
// page's subtitle and empty-history line, the model status texts of the settings page and the onboarding,
// the practice instruction. update() reads everything again; the owner calls it when the speech service
// changes (the settings and the dictation controller are watched here).

#include "app/dictation/DictationController.h"
#include "app/speech/SpeechService.h"
#include "app/stores/AppSettings.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace sorvane::ui {

class StatusFacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes it")
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool listening READ listening NOTIFY changed)
    Q_PROPERTY(QString stateName READ stateName NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString sidebarTitle READ sidebarTitle NOTIFY changed)
    Q_PROPERTY(QString dictateTitle READ dictateTitle NOTIFY changed)
    Q_PROPERTY(QString modelState READ modelState NOTIFY changed)
    Q_PROPERTY(QString settingsModelStatus READ settingsModelStatus NOTIFY changed)
    Q_PROPERTY(QString onboardingModelStatus READ onboardingModelStatus NOTIFY changed)
    Q_PROPERTY(double onboardingModelProgress READ onboardingModelProgress NOTIFY changed)
    Q_PROPERTY(QString keyLabel READ keyLabel NOTIFY changed)
    Q_PROPERTY(QString homeSubtitle READ homeSubtitle NOTIFY changed)
    Q_PROPERTY(QString emptyHistoryLine READ emptyHistoryLine NOTIFY changed)
    Q_PROPERTY(QString practiceInstruction READ practiceInstruction NOTIFY changed)
    Q_PROPERTY(QString shortcutDetail READ shortcutDetail NOTIFY changed)

public:
    StatusFacts(const app::SpeechService& asr, app::DictationController& dictation,
                app::AppSettings& settings, QObject* parent = nullptr);

    bool ready() const { return asr_.isReady(); }
    bool listening() const;
    QString stateName() const { return dictation_.stateName(); }
    QString statusText() const;
    QString sidebarTitle() const;
    QString dictateTitle() const;
    QString modelState() const;
    QString settingsModelStatus() const;
    QString onboardingModelStatus() const;
    double onboardingModelProgress() const;
    QString keyLabel() const;
    QString homeSubtitle() const;
    QString emptyHistoryLine() const;
    QString practiceInstruction() const;
    QString shortcutDetail() const;

    Q_INVOKABLE QString greeting() const;

public slots:
    void update() { emit changed(); }

signals:
    void changed();

private:
    const app::SpeechService& asr_;
    app::DictationController& dictation_;
    app::AppSettings& settings_;
};

} // namespace sorvane::ui
