/*
 * Builds the tray's menu once and afterwards only changes its items in place, apart from the
 * microphone submenu, whose entries are made anew each time. Signals from the settings, dictation,
 * delivery, history, updates and theme lead to refresh(), which reads the current values again
 * instead of taking them from the signal. Opening the menu does the same. Clicks go out through
 * the actions, the links, the clipboard or the settings. Each item has an object name, by which
 * action() finds it.
 */
#include "ui/tray/TrayMenu.h"

#include "app/audio/AudioDevices.h"
#include "ui/models/Texts.h"
#include "ui/theme/Theme.h"
#include "ui/tray/MenuLook.h"

#include <QActionGroup>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

namespace sorvane::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A menu text with a shortcut label shown at the right (the shortcut itself is system-wide, not the menu's).
QString withShortcut(const QString& text, core::GlobalShortcut shortcut) {
    if (shortcut == core::GlobalShortcut::off) return text;
    return text + u'\t' + qs(core::GlobalShortcuts::symbol(shortcut));
}

QIcon dot(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The circle is 8 across in a 16 pixel square, which leaves a clear margin of 4 on each side.
    painter.drawEllipse(QRectF(4, 4, 8, 8));
    return QIcon(pixmap);
}

} // namespace

TrayMenu::TrayMenu(Inputs inputs, app::Actions& actions, Links links, QObject* parent)
    : QObject(parent), in_(std::move(inputs)), actions_(actions), links_(std::move(links)),
      menu_(std::make_unique<QMenu>()) {
    // Only items given a tooltip of their own show one (the update item of a system installation).
    menu_->setToolTipsVisible(true);
    open_ = add(QStringLiteral("menu.open"), QStringLiteral("Open Sorvane"),
                [this] { actions_.showMain(app::MainSection::home); });
    // Items added with an empty text get theirs from refresh(), which the constructor calls at its
    // end.
    status_ = add(QStringLiteral("menu.status"), {});
    status_->setEnabled(false);
    finishSetup_ = add(QStringLiteral("menu.finishSetup"), QStringLiteral("Finish setup…"),
                       [this] { actions_.showOnboarding(); });
    menu_->addSeparator();
    dictate_ = add(QStringLiteral("menu.dictate"), {}, [this] { actions_.toggleDictation(); });
    pasteLast_ = add(QStringLiteral("menu.pasteLast"), {}, [this] { actions_.pasteLast(); });
    menu_->addSeparator();
    // The section's title is a label, so it can be drawn as the interface's group label (a menu's own
    // sections are drawn by the widget style); a desktop that shows the menu itself sees its text.
    auto* header = new QWidgetAction(menu_.get());
    auto* title = new QLabel(QStringLiteral("Recent"));
    title->setObjectName(QString::fromLatin1(MenuLook::sectionName));
    // The action takes ownership of the label.
    header->setDefaultWidget(title);
    header->setText(title->text());
    header->setEnabled(false);
    header->setObjectName(QStringLiteral("menu.recent"));
    menu_->addAction(header);
    recentHeader_ = header;
    recentEmpty_ = add(QStringLiteral("menu.recent.empty"), QStringLiteral("No dictations yet"));
    recentEmpty_->setEnabled(false);
    // A fixed set of rows is made here, and refresh() shows as many as there are entries. A row
    // keeps its index, not its text, so a click copies whatever entry stands there at that moment;
    // the bounds test covers a history that has become shorter since.
    for (std::size_t i = 0; i < recent_.size(); ++i)
        recent_[i] = add(QStringLiteral("menu.recent.%1").arg(i), {}, [this, i] {
            const auto& entries = in_.history.entries();
            if (i < entries.size()) in_.clipboard.setText(qs(entries[i].text), false);
        });
    menu_->addSeparator();
    microphones_ = menu_->addMenu(QStringLiteral("Microphone"));
    microphones_->menuAction()->setObjectName(QStringLiteral("menu.microphone"));
    // The devices are listed again whenever the submenu opens, as no signal connected here tells
    // of one being plugged in or removed.
    connect(microphones_, &QMenu::aboutToShow, this, &TrayMenu::refreshMicrophones);
    menu_->addSeparator();
    add(QStringLiteral("menu.settings"), QStringLiteral("Settings…\tCtrl+,"),
        [this] { actions_.showMain(app::MainSection::settings); });
    update_ = add(QStringLiteral("menu.update"), {}, [this] {
        // Read at the click, so the item does what the present update state calls for; with no
        // action set, neither branch runs.
        const core::UpdatePresentation p = in_.updates.presentation();
        if (p.menuAction == core::UpdatePresentation::Action::restart)
            actions_.restartToUpdate();
        else if (p.menuAction == core::UpdatePresentation::Action::check)
            actions_.checkForUpdates();
    });
    add(QStringLiteral("menu.feedback"), QStringLiteral("Send Feedback"),
        [this] { links_.openUrl(links_.feedbackUrl()); });
    add(QStringLiteral("menu.quit"), QStringLiteral("Quit Sorvane\tCtrl+Q"), [this] { actions_.quit(); });

    // Speech readiness, the attention mark and the accessibility permission have no signal
    // connected here. A change in them shows at the next refresh, at the latest when the menu is
    // next opened.
    const auto changed = [this] { refresh(); };
    connect(&in_.settings, &app::AppSettings::dictationKeyChanged, this, changed);
    connect(&in_.settings, &app::AppSettings::dictationKeyModeChanged, this, changed);
    connect(&in_.settings, &app::AppSettings::toggleShortcutChanged, this, changed);
    connect(&in_.settings, &app::AppSettings::pasteShortcutChanged, this, changed);
    connect(&in_.settings, &app::AppSettings::inputDeviceUIDChanged, this, &TrayMenu::refreshMicrophones);
    connect(&in_.dictation, &app::DictationController::stateChanged, this, changed);
    connect(&in_.delivery, &app::TranscriptDelivery::lastTranscriptChanged, this, changed);
    connect(&in_.history, &app::HistoryStore::entriesChanged, this, changed);
    connect(&in_.updates, &app::UpdateController::changed, this, changed);
    // The dot beside the first item is a painted pixmap, so new theme colours need it drawn again.
    connect(&in_.theme, &Theme::colorsChanged, this, changed);
    // The ages of the recent transcripts are read when the menu opens.
    connect(menu_.get(), &QMenu::aboutToShow, this, changed);
    // Both calls come last because they use the item pointers filled in above. The second gives
    // the submenu its entries before it is first opened, so action() can find them from the start.
    refresh();
    refreshMicrophones();
}

// Defaulted here, where QMenu is a complete type, as deleting the owned menu requires.
TrayMenu::~TrayMenu() = default;

QAction* TrayMenu::add(const QString& name, const QString& text, std::function<void()> triggered) {
    QAction* action = menu_->addAction(text);
    action->setObjectName(name);
    // Items that only inform pass no function and stay unconnected. With `this` as the context,
    // the connection ends when this object is destroyed.
    if (triggered) connect(action, &QAction::triggered, this, std::move(triggered));
    return action;
}

QAction* TrayMenu::action(const QString& name) const {
    // Searches all descendants of the menu, the submenu's entries among them; the two loops after
    // it cover actions that a menu lists without being their parent. A microphone entry lasts only
    // until refreshMicrophones() next clears the submenu, so its pointer should not be kept.
    for (QAction* a : menu_->findChildren<QAction*>())
        if (a->objectName() == name) return a;
    for (QAction* a : menu_->actions())
        if (a->objectName() == name) return a;
    for (QAction* a : microphones_->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

void TrayMenu::refresh() {
    const texts::SpeechFacts asr{in_.asr.isReady(), in_.asr.restarting(), in_.asr.modelStatus()};
    const core::DictationState& state = in_.dictation.state();
    const bool attention = in_.needsAttention();

    // The success colour needs both: speech recognition ready and nothing asking for attention.
    // Otherwise the dot has the warning colour.
    open_->setIcon(dot(in_.theme.color(asr.ready && !attention ? Theme::Color::statusSuccess
                                                               : Theme::Color::statusWarning)));
    status_->setText(texts::statusLine(asr, state, attention, in_.accessibilityGranted(),
                                       in_.settings.dictationKey(), in_.settings.dictationKeyMode()));
    finishSetup_->setVisible(attention);

    // Only the listening state offers to stop; while starting or transcribing the item still reads
    // "Start Dictation".
    const bool listening = state.which == core::DictationState::Case::listening;
    dictate_->setText(
        withShortcut(listening ? QStringLiteral("Stop Dictation") : QStringLiteral("Start Dictation"),
                     in_.settings.toggleShortcut()));
    dictate_->setEnabled(asr.ready);
    pasteLast_->setText(withShortcut(QStringLiteral("Paste Last Transcript"), in_.settings.pasteShortcut()));
    // Either source is enough: a last transcript, or at least one entry in the history.
    pasteLast_->setEnabled(in_.delivery.lastTranscript().has_value() || !in_.history.entries().empty());

    const auto& entries = in_.history.entries();
    recentEmpty_->setVisible(entries.empty());
    // Taken once, so all rows measure their age from the same moment: with now at 1300, an entry
    // dated 1000 is given an age of 300.
    const core::Date now = core::Date::now();
    for (std::size_t i = 0; i < recent_.size(); ++i) {
        // With two entries, rows 0 and 1 show and those from index 2 on are hidden, keeping their
        // old text unseen.
        recent_[i]->setVisible(i < entries.size());
        if (i < entries.size())
            recent_[i]->setText(texts::recentTitle(
                qs(entries[i].text), now.sinceReferenceDate - entries[i].date.sinceReferenceDate));
    }
    updateRow();
}

void TrayMenu::updateRow() {
    const core::UpdatePresentation p = in_.updates.presentation();
    update_->setText(qs(p.menuTitle));
    // A copy that does not update itself (a system installation) offers no check; the item says why.
    const QString& reason = in_.updates.unavailableReason();
    // Needs both an action to offer and no reason against updating, so a given reason disables the
    // item even when the presentation names an action.
    update_->setEnabled(p.menuAction.has_value() && reason.isEmpty());
    update_->setToolTip(reason); // empty: the item's text
    update_->setStatusTip(reason);
}

void TrayMenu::refreshMicrophones() {
    microphones_->clear();
    // The group makes the entries exclusive, so checking one unchecks the others.
    auto* group = new QActionGroup(microphones_);
    const auto& chosen = in_.settings.inputDeviceUID();
    const auto choice = [&](const QString& name, const QString& text, std::optional<std::string> uid) {
        QAction* a = microphones_->addAction(text);
        a->setObjectName(name);
        a->setCheckable(true);
        // The default entry carries nullopt and is checked when no device has been chosen. If the
        // chosen device is not in the list, no entry is checked, and the setting is left as it is.
        a->setChecked(chosen == uid);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, uid] { in_.settings.setInputDeviceUID(uid); });
    };
    const auto fallback = in_.audio.defaultSource();
    // Without a default source, or with one whose name is empty, this reads "System Default
    // (none)".
    choice(QStringLiteral("menu.microphone.default"),
           QStringLiteral("System Default (") +
               (fallback && !fallback->name.empty() ? qs(fallback->name) : QStringLiteral("none")) + u')',
           std::nullopt);
    // Numbers follow the current list, not the device: when the first device goes away,
    // "menu.microphone.0" names the one that was second. The UID is what identifies a device in
    // the settings.
    int i = 0;
    for (const auto& device : app::AudioDevices::inputs(in_.audio))
        choice(QStringLiteral("menu.microphone.%1").arg(i++), qs(device.name), device.uid);
}

} // namespace sorvane::ui
