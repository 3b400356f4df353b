#pragma once
// What the model rows of the settings page, the onboarding and the sidebar say about the speech model,
// all from the model the worker actually loaded: its name, size on disk and languages; the catalogue of
// models to choose from; the spoken language and its choices; and a switch to another model under way
// (its progress and the one action it offers: pause, resume or retry).

#include "app/speech/ASRService.h"
#include "app/stores/AppSettings.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace sorvane::ui {

class ModelFacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes it")
    // The loaded model's name, else the chosen one's.
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // "Whisper base.en · 141 MB", or the name alone while its size is not known.
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // "141 MB": the loaded model's size on disk, else the chosen model's download.
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    // "English", "English, German, French, Spanish and 95 more".
    Q_PROPERTY(QString languagesText READ languagesText NOTIFY changed)
    Q_PROPERTY(bool multilingual READ multilingual NOTIFY changed)
    // {value, title}: "auto" ("Auto-detect") and each language of the loaded model.
    Q_PROPERTY(QVariantList languageChoices READ languageChoices NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
    // {value, title, detail}: the catalogue.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
    Q_PROPERTY(QString chosen READ chosen NOTIFY changed)
    // Onboarding's suggestion and whether it is the choice already.
    Q_PROPERTY(QString recommendedName READ recommendedName CONSTANT)
    Q_PROPERTY(QString recommendedSize READ recommendedSize CONSTANT)
    Q_PROPERTY(bool recommendedChosen READ recommendedChosen NOTIFY changed)
    // The switch to the chosen model, while one is under way or failed.
    Q_PROPERTY(bool switching READ switching NOTIFY changed)
    Q_PROPERTY(QString switchText READ switchText NOTIFY changed)
    Q_PROPERTY(double switchProgress READ switchProgress NOTIFY changed)
    // "pause", "resume", "retry" or "".
    Q_PROPERTY(QString switchAction READ switchAction NOTIFY changed)

public:
    // speech gives the loaded model; asr, when there is one, the switches and their actions (the tests
    // of the pages have none). The owner calls update() when speech changes; the settings and asr are
    // watched here.
    ModelFacts(const app::SpeechService& speech, app::ASRService* asr, app::AppSettings& settings,
               QObject* parent = nullptr);

    QString name() const;
    QString summary() const;
    QString sizeText() const;
    QString languagesText() const;
    bool multilingual() const { return languages().size() > 1; }
    QVariantList languageChoices() const;
    QString language() const { return settings_.speechLanguageText(); }
    QVariantList choices() const;
    QString chosen() const { return settings_.speechModelText(); }
    QString recommendedName() const;
    QString recommendedSize() const;
    bool recommendedChosen() const;
    bool switching() const { return asr_ && asr_->switchStatus().has_value(); }
    QString switchText() const;
    double switchProgress() const { return asr_ ? asr_->switchProgress() : 0; }
    QString switchAction() const;

    Q_INVOKABLE void choose(const QString& id);
    Q_INVOKABLE void chooseLanguage(const QString& code);
    Q_INVOKABLE void chooseRecommended();
    // Carries out switchAction.
    Q_INVOKABLE void switchButton();

    // A language's name in English ("German") for its two-letter code; the code when unknown.
    static QString languageName(const QString& code);
    // The languages as a line: all of them up to five, else the first four and how many more.
    static QString languageList(const std::vector<std::string>& codes);

public slots:
    void update() { emit changed(); }

signals:
    void changed();

private:
    std::vector<std::string> languages() const;

    const app::SpeechService& speech_;
    app::ASRService* asr_;
    app::AppSettings& settings_;
};

} // namespace sorvane::ui
