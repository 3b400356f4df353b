/*
 * Words what the interface says about the speech model from three sources: the speech service for
 * the loaded model, the settings for the chosen one and the ASR service for a switch between them.
 * The loaded model's name and size take precedence, with the chosen model's as fallback. Nothing
 * is cached; getters work from the current state, and one shared signal tells the bindings to read
 * again. The ASR service may be null, in which case no switch is reported and no action offered.
 */
#include "ui/models/ModelFacts.h"

#include "core/speech/ModelCatalogue.h"
#include "ui/models/Texts.h"

#include <QLocale>
#include <cmath>

namespace sorvane::ui {

namespace {

using State = ipc::ModelStatus::State;

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

ModelFacts::ModelFacts(const app::SpeechService& speech, app::ASRService* asr, app::AppSettings& settings,
                       QObject* parent)
    : QObject(parent), speech_(speech), asr_(asr), settings_(settings) {
    if (asr_)
        for (auto signal : {&app::ASRService::modelStatusChanged, &app::ASRService::switchStatusChanged,
                            &app::ASRService::restartingChanged})
            connect(asr_, signal, this, &ModelFacts::changed);
    for (auto signal : {&app::AppSettings::speechModelChanged, &app::AppSettings::speechLanguageChanged})
        connect(&settings_, signal, this, &ModelFacts::changed);
}

// Empty until a model is loaded, which also makes multilingual() false for that time.
std::vector<std::string> ModelFacts::languages() const {
    if (const auto& model = speech_.modelStatus().model) return model->languages;
    return {};
}

QString ModelFacts::name() const {
    if (const auto& model = speech_.modelStatus().model) return QString::fromStdString(model->name);
    return qs(settings_.speechModel().name);
}

QString ModelFacts::sizeText() const {
    // A size of zero or less counts as unknown. The test also keeps a negative number from turning
    // into a huge one in the unsigned cast.
    if (const auto& model = speech_.modelStatus().model; model && model->bytes > 0)
        return texts::megabytes(std::uint64_t(model->bytes));
    return texts::megabytes(settings_.speechModel().bytes);
}

QString ModelFacts::summary() const {
    // There is no fallback to the chosen model's size here, unlike in sizeText(): name() may be
    // that of a loaded model, and another model's size beside it would be wrong.
    if (const auto& model = speech_.modelStatus().model; model && model->bytes > 0)
        return QString::fromStdString(model->name) + QStringLiteral(" · ") +
               texts::megabytes(std::uint64_t(model->bytes));
    return name();
}

QString ModelFacts::languageName(const QString& code) {
    const QLocale locale(code);
    // QLocale gives the C locale for text it cannot interpret, which has no language name to show.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return code;
    // A code Qt does not know falls back to the system's own language; keep the code then.
    if (QLocale::languageToCode(locale.language()) != code) return code;
    // Reached only if the code survives the round trip: "de" gives "German", whereas "de-AT" maps
    // back to "de" and was returned unchanged above.
    return QLocale::languageToString(locale.language());
}

QString ModelFacts::languageList(const std::vector<std::string>& codes) {
    QStringList names;
    // Five codes are all named, but six give four names "and 2 more". The line therefore never
    // ends in "and 1 more", which would take as much room as the name itself.
    const std::size_t shown = codes.size() <= 5 ? codes.size() : 4;
    for (std::size_t i = 0; i < shown; ++i)
        names << languageName(QString::fromStdString(codes[i]));
    QString text = names.join(QStringLiteral(", "));
    if (codes.size() > shown) text += QStringLiteral(" and %1 more").arg(codes.size() - shown);
    return text;
}

QString ModelFacts::languagesText() const {
    const auto codes = languages();
    if (codes.empty()) return QStringLiteral("The languages of the model, once it is loaded");
    return languageList(codes);
}

QVariantList ModelFacts::languageChoices() const {
    // Auto-detect is offered even before a model is loaded, when it is the only choice.
    QVariantList out{QVariantMap{{"value", "auto"}, {"title", "Auto-detect"}}};
    for (const auto& code : languages()) {
        const QString c = QString::fromStdString(code);
        out << QVariantMap{{"value", c}, {"title", languageName(c)}};
    }
    return out;
}

QVariantList ModelFacts::choices() const {
    QVariantList out;
    for (const auto& model : core::ModelCatalogue::all()) {
        const QString detail =
            qs(model.summary) + (model.url.empty()
                                     ? QString()
                                     : QStringLiteral(" · ") + texts::megabytes(model.bytes) + " download");
        out << QVariantMap{{"value", qs(model.id)}, {"title", qs(model.name)}, {"detail", detail}};
    }
    return out;
}

QString ModelFacts::recommendedName() const {
    // The result of find() is dereferenced directly, so recommendedId has to name a model in the
    // catalogue. recommendedSize() relies on the same rule.
    return qs(core::ModelCatalogue::find(core::ModelCatalogue::recommendedId)->name);
}

QString ModelFacts::recommendedSize() const {
    return texts::megabytes(core::ModelCatalogue::find(core::ModelCatalogue::recommendedId)->bytes);
}

bool ModelFacts::recommendedChosen() const {
    return settings_.speechModel().id == core::ModelCatalogue::recommendedId;
}

QString ModelFacts::switchText() const {
    // The order matters: the service may be null, and the status is empty when no switch is under
    // way.
    if (!asr_ || !asr_->switchStatus()) return {};
    const auto& status = asr_->switchStatus();
    // The switch brings in the chosen model.
    const core::SpeechModel& chosen = settings_.speechModel();
    const QString target = qs(chosen.name);
    switch (status->state) {
    case State::loading:
        return QStringLiteral("Preparing ") + target + QStringLiteral("…");
    case State::downloading:
        // The status describes the progress, while the size passed with it is the catalogue's for
        // the chosen model.
        return QStringLiteral("Downloading ") + target + QStringLiteral(": ") +
               texts::downloaded(*status, chosen.bytes);
    case State::paused:
        return QStringLiteral("Download of ") + target + QStringLiteral(" paused at ") +
               texts::downloaded(*status, chosen.bytes);
    case State::ready:
        return target + QStringLiteral(" is ready; it takes over after this dictation");
    case State::error:
        return target + QStringLiteral(" could not be set up: ") +
               QString::fromStdString(status->message.value_or("unknown error"));
    }
    return {};
}

// These words are shared with the views and with switchButton(), which compares them literally, so
// a renamed action must change in each place.
QString ModelFacts::switchAction() const {
    if (!asr_ || !asr_->switchStatus()) return {};
    const auto& status = asr_->switchStatus();
    switch (status->state) {
    case State::downloading:
        return QStringLiteral("pause");
    case State::paused:
        return QStringLiteral("resume");
    case State::error:
        return QStringLiteral("retry");
    // Loading and ready offer no button, as there is nothing to pause or repeat.
    default:
        return {};
    }
}

void ModelFacts::choose(const QString& id) {
    // Nothing is announced here; the settings' own signal, connected in the constructor, leads to
    // changed().
    settings_.setSpeechModelText(id);
}

void ModelFacts::chooseLanguage(const QString& code) {
    settings_.setSpeechLanguageText(code);
}

void ModelFacts::chooseRecommended() {
    choose(qs(core::ModelCatalogue::recommendedId));
}

void ModelFacts::switchButton() {
    // The action is worked out again at the press, so it fits the current state even if that moved
    // on since the button was drawn. It is empty without a service, which is why the branches can
    // use asr_ unchecked.
    const QString action = switchAction();
    if (action == QLatin1String("pause"))
        asr_->pauseDownload();
    else if (action == QLatin1String("resume"))
        asr_->resumeDownload();
    else if (action == QLatin1String("retry"))
        asr_->retry();
}

} // namespace sorvane::ui
