#pragma once
// The About page and the acknowledgements sheet: the update presentation's rows and actions (or why this
// copy does not update itself), the changes
// "What's new" lists (the shipped changelog for the running version, else the pending update's), and the
// credits and libraries of the shipped acknowledgements with their licence texts. The changelog and the
// acknowledgements are resources of the application (":/sorvane/about/…").

#include "app/update/UpdateController.h"
#include "core/about/Acknowledgements.h"
#include "core/update/Changelog.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace sorvane::ui {

class AboutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes it")
    Q_PROPERTY(QString versionRow READ versionRow NOTIFY changed)
    // "restart", "check" or "" for no button.
    Q_PROPERTY(QString versionAction READ versionAction NOTIFY changed)
    Q_PROPERTY(QString whatsNewVersion READ whatsNewVersion NOTIFY changed)
    Q_PROPERTY(bool showsUpdateRows READ showsUpdateRows NOTIFY changed)
    // Why this copy does not update itself (a system installation: the package manager updates it);
    // empty when it does.
    Q_PROPERTY(QString updatesNote READ updatesNote NOTIFY changed)
    Q_PROPERTY(QStringList changes READ changes NOTIFY changed)
    Q_PROPERTY(bool hasAcknowledgements READ hasAcknowledgements CONSTANT)
    // {name, by, licence, note, url, link}: the application's credits.
    Q_PROPERTY(QVariantList credits READ credits CONSTANT)
    // {name, version, licence, url, link, text}.
    Q_PROPERTY(QVariantList libraries READ libraries CONSTANT)

public:
    // Without explicit documents the bundled resources are read.
    explicit AboutModel(app::UpdateController& updates, QObject* parent = nullptr);
    AboutModel(app::UpdateController& updates, std::optional<core::Changelog> changelog,
               std::optional<core::Acknowledgements> acknowledgements, QObject* parent = nullptr);

    // The shipped documents; none when the resource is missing or unreadable.
    static std::optional<core::Changelog> bundledChangelog();
    static std::optional<core::Acknowledgements> bundledAcknowledgements();

    QString versionRow() const;
    QString versionAction() const;
    QString whatsNewVersion() const;
    // A copy that does not update itself shows no update action and no automatic-updates switch, only
    // the note saying why.
    bool showsUpdateRows() const;
    QString updatesNote() const { return updates_.unavailableReason(); }
    QStringList changes() const;
    bool hasAcknowledgements() const { return acknowledgements_.has_value(); }
    QVariantList credits() const;
    QVariantList libraries() const;

    Q_INVOKABLE void restartToUpdate() { updates_.restartToUpdate(); }
    Q_INVOKABLE void checkForUpdates() { updates_.checkNow(); }

    // The link text of a URL (without "https://"), empty when it does not parse as one.
    static QString linkText(const QString& url);

signals:
    void changed();

private:
    app::UpdateController& updates_;
    std::optional<core::Changelog> changelog_;
    std::optional<core::Acknowledgements> acknowledgements_;
};

} // namespace sorvane::ui
