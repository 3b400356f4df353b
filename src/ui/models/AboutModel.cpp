/*
 * Feeds the About page from two sources with different lifetimes. The changelog and the
 * acknowledgements are JSON resources, decoded once at construction and then held, and a missing
 * or malformed one simply leaves its lists empty. What concerns updates is asked of the controller
 * at the time of the call, and the controller's change signal is passed on as this model's own so
 * that bindings read again. The controller is held by reference and must outlive the model.
 */
#include "ui/models/AboutModel.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace sorvane::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The last argument of parse() turns exceptions off, so malformed JSON comes back as a discarded
// value. Callers therefore see one result, nullopt, for a resource that cannot be opened and for
// one that cannot be parsed.
std::optional<nlohmann::json> resource(const QString& name) {
    QFile file(QStringLiteral(":/sorvane/about/") + name);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

const char* actionName(std::optional<core::UpdatePresentation::Action> action) {
    if (!action) return "";
    return *action == core::UpdatePresentation::Action::restart ? "restart" : "check";
}

} // namespace

AboutModel::AboutModel(app::UpdateController& updates, QObject* parent)
    : AboutModel(updates, bundledChangelog(), bundledAcknowledgements(), parent) {}

AboutModel::AboutModel(app::UpdateController& updates, std::optional<core::Changelog> changelog,
                       std::optional<core::Acknowledgements> acknowledgements, QObject* parent)
    : QObject(parent), updates_(updates), changelog_(std::move(changelog)),
      acknowledgements_(std::move(acknowledgements)) {
    connect(&updates_, &app::UpdateController::changed, this, &AboutModel::changed);
}

std::optional<core::Changelog> AboutModel::bundledChangelog() {
    // fromLatin1() gets a bare pointer without a length, so resourceName has to end in a null
    // character.
    const auto json = resource(QString::fromLatin1(core::Changelog::resourceName.data()));
    return json ? core::Changelog::decode(*json) : std::nullopt;
}

std::optional<core::Acknowledgements> AboutModel::bundledAcknowledgements() {
    const auto json = resource(QString::fromLatin1(core::Acknowledgements::resourceName.data()));
    if (!json) return std::nullopt;
    // Unlike the changelog's decode(), this one can report a bad document by throwing. Catching
    // the error here keeps the constructor working, and hasAcknowledgements() is then false.
    try {
        return core::Acknowledgements::decode(*json);
    } catch (const core::AcknowledgementsError& error) {
        qWarning().noquote() << "Sorvane: " + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

QString AboutModel::versionRow() const {
    return qs(updates_.presentation().versionRow);
}
QString AboutModel::versionAction() const {
    // A note about why updates are unavailable overrules whatever action the presentation offers,
    // so the page never shows both.
    if (!updatesNote().isEmpty()) return {};
    return actionName(updates_.presentation().versionAction);
}
QString AboutModel::whatsNewVersion() const {
    return qs(updates_.presentation().whatsNewVersion);
}
bool AboutModel::showsUpdateRows() const {
    return updates_.presentation().showsUpdateRows && updatesNote().isEmpty();
}

QStringList AboutModel::changes() const {
    const std::string version = updates_.presentation().whatsNewVersion;
    // The version decides the source. With 1.4 running and 1.5 presented as new, the lines come
    // from the controller's pending update; with 1.4 presented, they come from the shipped
    // changelog, and the list stays empty if it has no entry for 1.4.
    if (qs(version) != updates_.currentVersion()) return updates_.pendingChanges();
    QStringList list;
    if (changelog_)
        if (const auto changes = changelog_->changes(version))
            for (const auto& change : *changes)
                list << qs(change);
    return list;
}

QString AboutModel::linkText(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    // A text without a scheme can still be a valid relative URL, so the scheme is tested
    // separately.
    if (url.isEmpty() || !parsed.isValid() || parsed.scheme().isEmpty()) return {};
    return QString(url).remove(QStringLiteral("https://"));
}

QVariantList AboutModel::credits() const {
    QVariantList list;
    if (!acknowledgements_) return list;
    for (const auto& credit : acknowledgements_->creditsFor(core::Acknowledgements::Scope::app))
        list << QVariantMap{{"name", qs(credit.name)},       {"by", qs(credit.by)},
                            {"licence", qs(credit.licence)}, {"note", qs(credit.note)},
                            {"url", qs(credit.url)},         {"link", linkText(qs(credit.url))}};
    return list;
}

QVariantList AboutModel::libraries() const {
    QVariantList list;
    if (!acknowledgements_) return list;
    for (const auto& library : acknowledgements_->libraries) {
        // The library holds a key to its licence text. No key and a key without a text both end in
        // the fallback line, for example "Licensed under MIT."
        const auto text = library.text ? acknowledgements_->text(*library.text) : std::nullopt;
        list << QVariantMap{
            {"name", qs(library.name)},
            {"version", qs(library.version.value_or(""))},
            {"licence", qs(library.licence)},
            {"url", qs(library.url)},
            {"link", linkText(qs(library.url))},
            {"text", text ? qs(*text) : QStringLiteral("Licensed under ") + qs(library.licence) + u'.'}};
    }
    return list;
}

} // namespace sorvane::ui
