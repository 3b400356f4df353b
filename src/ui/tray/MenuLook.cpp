/*
 * Styles a menu and its submenus from the theme: one style sheet on the top menu, fonts on each
 * menu, and a rounded mask where the corners cannot be blended. The constructor prepares the
 * menus, then connects apply() to the theme's signals, so a change of colours or fonts restyles
 * them. Submenus have to exist before construction, as window flags and the event filter are set
 * there once. The menu and the theme are held by reference, not owned.
 */
#include "ui/tray/MenuLook.h"

#include "ui/theme/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainterPath>
#include <QRegion>

namespace sorvane::ui {

namespace {

// Gives #rrggbb, so a colour's opacity does not reach the style sheet.
QString css(const QColor& color) {
    return color.name(QColor::HexRgb);
}

// The window region of a rounded rectangle.
QRegion rounded(const QSize& size, int radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

MenuLook::MenuLook(QMenu& menu, const Theme& theme, std::function<bool()> compositing, QObject* parent)
    : QObject(parent), menu_(menu), theme_(theme), compositing_(std::move(compositing)) {
    // Translucency is chosen once, before the menu's window exists.
    translucent_ = compositing_ && compositing_();
    for (QMenu* m : menus())
        prepare(*m);
    connect(&theme_, &Theme::colorsChanged, this, &MenuLook::apply);
    connect(&theme_, &Theme::fontsChanged, this, &MenuLook::apply);
    apply();
}

QList<QMenu*> MenuLook::menus() const {
    return QList<QMenu*>{&menu_} + menu_.findChildren<QMenu*>();
}

void MenuLook::prepare(QMenu& menu) {
    menu.setWindowFlag(Qt::FramelessWindowHint);
    menu.setWindowFlag(Qt::NoDropShadowWindowHint);
    menu.setAttribute(Qt::WA_TranslucentBackground, translucent_);
    menu.installEventFilter(this);
}

QString MenuLook::styleSheet(const Theme& theme) {
    using C = Theme::Color;
    // The dot in the label's object name is escaped, as a bare one would start a class selector;
    // the name must match sectionName.
    return QStringLiteral(
               "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: %6px; padding: 4px;"
               " etch-disabled-text: 0; }"
               "QMenu::item { background: transparent; padding: 6px 24px 6px 10px; border-radius: 6px; }"
               "QMenu::item:selected { background: %4; color: %2; }"
               "QMenu::item:disabled { color: %5; background: transparent; }"
               "QMenu::separator { height: 1px; background: %4; margin: 4px 6px; }"
               "QMenu::icon { padding-left: 6px; }"
               "QMenu::right-arrow { width: 8px; height: 8px; margin-right: 6px; }"
               "QLabel#menu\\.section { color: %5; background: transparent; padding: 8px 10px 2px 26px;"
               " etch-disabled-text: 0; }")
        .arg(css(theme.color(C::bgWindow)), css(theme.color(C::textPrimary)),
             css(theme.color(C::borderStrong)), css(theme.color(C::bgSubtle)),
             css(theme.color(C::textTertiary)), QString::number(radius));
}

void MenuLook::apply() {
    // Set on the top menu alone; the submenus inherit it as its child widgets.
    menu_.setStyleSheet(styleSheet(theme_));
    const QFont body = theme_.font(Theme::Font::body);
    QFont label = theme_.font(Theme::Font::captionEmphasized);
    label.setCapitalization(QFont::AllUppercase);
    label.setLetterSpacing(QFont::AbsoluteSpacing, 0.44);
    for (QMenu* m : menus()) {
        m->setFont(body);
        for (QLabel* section : m->findChildren<QLabel*>(QString::fromLatin1(sectionName)))
            section->setFont(label);
    }
}

bool MenuLook::eventFilter(QObject* watched, QEvent* event) {
    // A mask fits one size, so it is cut again on each resize. Compositing is asked about again as
    // well, since it may have stopped after construction. translucent_ is tested first: it is
    // false when compositing_ is empty, so an empty function is not called.
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            if (translucent_ && compositing_())
                menu->clearMask();
            else
                menu->setMask(rounded(menu->size(), radius));
        }
    }
    return false;
}

} // namespace sorvane::ui
