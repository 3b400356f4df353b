#pragma once
// The tray menu drawn in the interface's own style instead of the stock widget menu: the window colour
// inside a rounded outline, body text, items highlighted on a rounded subtle background, disabled items
// in the tertiary text colour (never etched), thin dividers, and section titles as group labels; in the
// theme's light and dark values, set again when the appearance or the fonts change. Its submenus look
// the same.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QMenu;

namespace sorvane::ui {

class Theme;

class MenuLook : public QObject {
    Q_OBJECT
public:
    // `compositing` tells whether translucent corners are blended; without a compositor the menu's window
    // is cut to its rounded shape instead (transparent pixels would show black).
    MenuLook(QMenu& menu, const Theme& theme, std::function<bool()> compositing, QObject* parent = nullptr);

    // The style sheet of a menu in the theme's current colours.
    static QString styleSheet(const Theme& theme);
    // The object name of a section title's label inside the menu (a widget action).
    static constexpr const char* sectionName = "menu.section";
    static constexpr int radius = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void prepare(QMenu& menu);
    // The menu and its submenus.
    QList<QMenu*> menus() const;

    QMenu& menu_;
    const Theme& theme_;
    std::function<bool()> compositing_;
    bool translucent_ = false;
};

} // namespace sorvane::ui
