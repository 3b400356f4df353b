#pragma once
// The style page's logic: the categories with their titles and the one the page shows, that category's
// tone and its change, the three tone cards with the sample sentence formatted by the real pipeline in
// each tone, the four formatting switches, and the installed applications of the category (those with a
// desktop entry), moved between categories. Every change is stored in the settings at once.

#include "app/stores/AppSettings.h"
#include "text/NaturalLanguage.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <filesystem>
#include <vector>

namespace sorvane::ui {

class StyleModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes it")
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
    // The category the page shows ("personal", "work", "email", "other") and its title.
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString categoryTitle READ categoryTitle NOTIFY categoryChanged)
    // That category's tone ("formal", "casual", "veryCasual").
    Q_PROPERTY(QString tone READ tone WRITE setTone NOTIFY toneChanged)
    // {id, name}: that category's installed applications, sorted by name (none for "other").
    Q_PROPERTY(QVariantList apps READ apps NOTIFY appsChanged)
    // {tone, title, subtitle, preview} for formal, casual and very casual.
    Q_PROPERTY(QVariantList tones READ tones CONSTANT)
    Q_PROPERTY(bool removeFillers READ removeFillers WRITE setRemoveFillers NOTIFY styleChanged)
    Q_PROPERTY(bool fixBacktracking READ fixBacktracking WRITE setFixBacktracking NOTIFY styleChanged)
    Q_PROPERTY(bool formatLists READ formatLists WRITE setFormatLists NOTIFY styleChanged)
    Q_PROPERTY(bool emoji READ emoji WRITE setEmoji NOTIFY styleChanged)

public:
    static constexpr const char* sample =
        "Hey, are you free for lunch tomorrow? Let's do 12 if that works for you.";

    // folders: where desktop entries are looked up (the XDG application folders by default).
    StyleModel(app::AppSettings& settings, const text::NaturalLanguage& language,
               std::vector<std::filesystem::path> folders = {}, QObject* parent = nullptr);

    QVariantList categories() const;
    // Made on first use: the first formatting loads the language data, which launch need not wait for.
    QVariantList tones() const;
    // The sample sentence in a tone (formal, casual, veryCasual).
    static QString preview(const QString& tone, const text::NaturalLanguage& language);

    QString category() const { return category_; }
    void setCategory(const QString& category);
    QString categoryTitle() const;
    QString tone() const;
    void setTone(const QString& tone);
    QVariantList apps() const;

    Q_INVOKABLE void assign(const QString& id, const QString& category);
    // Desktop entry files chosen by the user: their application ids go into the shown category.
    Q_INVOKABLE void addApps(const QList<QUrl>& files);
    Q_INVOKABLE QString applicationsFolder() const;

    bool removeFillers() const { return settings_.style().removeFillers; }
    bool fixBacktracking() const { return settings_.style().fixBacktracking; }
    bool formatLists() const { return settings_.style().formatLists; }
    bool emoji() const { return settings_.style().emoji; }
    void setRemoveFillers(bool on);
    void setFixBacktracking(bool on);
    void setFormatLists(bool on);
    void setEmoji(bool on);

signals:
    void styleChanged();
    void categoryChanged();
    void toneChanged();
    void appsChanged();

private:
    template <typename Change>
    void change(Change&& edit);

    app::AppSettings& settings_;
    const text::NaturalLanguage& language_;
    std::vector<std::filesystem::path> folders_;
    mutable QVariantList tones_;
    QString category_ = QStringLiteral("personal");
};

} // namespace sorvane::ui
