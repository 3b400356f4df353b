/*
 * Lets the style page show and edit the stored style through one selected category. The selection
 * lives only here, while tones, switches and application lists are read from the settings each
 * time. An edit copies the stored style, alters the copy and hands it back; the settings' own
 * change signal then comes round through the constructor's connections and makes the views read
 * again. Names arriving from the views are parsed first, and unknown ones change nothing.
 */
#include "ui/models/StyleModel.h"

#include "core/apps/DesktopEntries.h"
#include "text/Style.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <unicode/unistr.h>

namespace sorvane::ui {

namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<core::AppCategory> categoryNamed(const QString& raw) {
    return core::AppCategories::fromRawValue(raw.toStdString());
}

struct ToneCard {
    text::Tone tone;
    const char* title;
    const char* subtitle;
};
// The order here is the order in which tones() hands the cards to the page.
constexpr ToneCard cards[] = {
    {text::Tone::formal, "Formal", "Caps + full punctuation"},
    {text::Tone::casual, "Casual", "Caps, lighter punctuation"},
    {text::Tone::veryCasual, "Very casual", "No caps, minimal punctuation"},
};

} // namespace

StyleModel::StyleModel(app::AppSettings& settings, const text::NaturalLanguage& language,
                       std::vector<std::filesystem::path> folders, QObject* parent)
    : QObject(parent), settings_(settings), language_(language),
      folders_(folders.empty() ? core::DesktopEntries::applicationFolders() : std::move(folders)) {
    // One signal of the settings drives all three of the model's, since a stored style may alter
    // switches, tone and applications alike. The setters for these emit nothing themselves and
    // rely on this route, which also covers style changes made elsewhere.
    for (auto changed : {&StyleModel::styleChanged, &StyleModel::toneChanged, &StyleModel::appsChanged})
        connect(&settings_, &app::AppSettings::styleChanged, this, changed);
}

// An empty list means "not made yet". The cached cards are never renewed, which holds because they
// depend only on the fixed table, the sample and the language data, not on the settings.
QVariantList StyleModel::tones() const {
    if (!tones_.isEmpty()) return tones_;
    for (const auto& card : cards) {
        const QString raw = qs(text::Tones::rawValue(card.tone));
        tones_ << QVariantMap{{"tone", raw},
                              {"title", card.title},
                              {"subtitle", card.subtitle},
                              {"preview", preview(raw, language_)}};
    }
    return tones_;
}

QVariantList StyleModel::categories() const {
    QVariantList list;
    for (const auto c : core::AppCategories::allCases)
        list << QVariantMap{{"value", qs(core::AppCategories::rawValue(c))},
                            {"title", qs(core::AppCategories::title(c))}};
    return list;
}

// Fillers and backtracking are switched on here regardless of the user's switches, so a preview
// differs from the next by its tone alone. An unknown tone name falls back to formal.
QString StyleModel::preview(const QString& tone, const text::NaturalLanguage& language) {
    text::StyleOptions options;
    options.removeFillers = true;
    options.fixBacktracking = true;
    options.tone = text::Tones::fromRawValue(tone.toStdString()).value_or(text::Tone::formal);
    const icu::UnicodeString formatted = text::Style::format(icu::UnicodeString::fromUTF8(sample), options,
                                                             text::StyleLanguage::en, {}, language);
    std::string utf8;
    formatted.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

// The new name is stored before the signals go out, because views read the properties again while
// handling them. Tone and applications are announced too, as both are looked up by category.
void StyleModel::setCategory(const QString& raw) {
    if (raw == category_ || !categoryNamed(raw)) return;
    category_ = raw;
    emit categoryChanged();
    emit toneChanged();
    emit appsChanged();
}

QString StyleModel::categoryTitle() const {
    const auto c = categoryNamed(category_);
    return c ? qs(core::AppCategories::title(*c)) : QString();
}

QString StyleModel::tone() const {
    const auto c = categoryNamed(category_);
    return c ? qs(text::Tones::rawValue(settings_.style().tone(*c))) : QString();
}

// Starts from the whole stored style, so the fields an edit leaves alone keep their values when
// the copy is written back.
template <typename Change>
void StyleModel::change(Change&& edit) {
    core::StyleSettings style = settings_.style();
    edit(style);
    settings_.setStyle(style);
}

void StyleModel::setTone(const QString& tone) {
    const auto c = categoryNamed(category_);
    const auto t = text::Tones::fromRawValue(tone.toStdString());
    if (c && t) change([&](core::StyleSettings& s) { s.setTone(*t, *c); });
}

QVariantList StyleModel::apps() const {
    QVariantList list;
    const auto c = categoryNamed(category_);
    // Every program not listed elsewhere is "other": its list is not shown.
    if (!c || *c == core::AppCategory::other) return list;
    // A name such as "de_DE", passed on so that the entry's readable name can suit the user's
    // language.
    const std::string locale = QLocale().name().toStdString();
    std::vector<std::pair<QString, QString>> found; // name, id
    // An id for which the folders yield no readable name is left out of the list but stays
    // assigned in the settings.
    for (const auto& id : settings_.style().apps(*c))
        if (const auto name = core::DesktopEntries::readableName(folders_, {id}, {}, locale))
            found.emplace_back(QString::fromStdString(*name), QString::fromStdString(id));
    // Orders names by the locale's rules with case ignored: "editor" belongs between "Draw" and
    // "Files", where a plain comparison of characters would put it after both.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(found.begin(), found.end(),
              [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    for (const auto& [name, id] : found)
        list << QVariantMap{{"id", id}, {"name", name}};
    return list;
}

void StyleModel::assign(const QString& id, const QString& raw) {
    const auto c = categoryNamed(raw);
    if (c && !id.isEmpty()) change([&](core::StyleSettings& s) { s.assign(id.toStdString(), *c); });
}

// An application id may contain dots, so only the last suffix is cut: "org.example.App.desktop"
// gives "org.example.App", where baseName() would stop at "org". A URL that is not a local file
// gives an empty path and is skipped. Each accepted file is stored on its own.
void StyleModel::addApps(const QList<QUrl>& files) {
    for (const QUrl& file : files) {
        const QFileInfo info(file.toLocalFile());
        if (info.suffix() == QLatin1String("desktop")) assign(info.completeBaseName(), category_);
    }
}

// Gives the first lookup folder that exists, in the order of the list, and a fixed path when none
// does.
QString StyleModel::applicationsFolder() const {
    for (const auto& folder : folders_)
        if (std::filesystem::is_directory(folder)) return QString::fromStdString(folder.string());
    return QStringLiteral("/usr/share/applications");
}

void StyleModel::setRemoveFillers(bool on) {
    change([&](core::StyleSettings& s) { s.removeFillers = on; });
}
void StyleModel::setFixBacktracking(bool on) {
    change([&](core::StyleSettings& s) { s.fixBacktracking = on; });
}
void StyleModel::setFormatLists(bool on) {
    change([&](core::StyleSettings& s) { s.formatLists = on; });
}
void StyleModel::setEmoji(bool on) {
    change([&](core::StyleSettings& s) { s.emoji = on; });
}

} // namespace sorvane::ui
