#pragma once
// The application's interface: the QML engine with the theme (following the appearance setting), the
// status pill, the tray icon with its menu, and the three windows the actions ask for (main window on a
// page, onboarding, correct-last). It is the actions' window host; while any of its windows is visible the
// application shows in the task bar (logged as the activation policy). In its windows Ctrl+W closes the
// window, Ctrl+Q quits and Ctrl+, opens the settings page; while the shortcut recorder records, it gets
// every key instead.

#include "app/shell/Application.h"
#include "app/shell/WindowHost.h"
#include "platform/ColorScheme.h"
#include "platform/WindowHints.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <map>
#include <memory>

class QQmlEngine;

namespace sorvane::ui {

class Theme;
class PillModel;
class PillController;
class PillBinding;
class TrayIconLook;
class TrayMenu;
class MenuLook;
class MainSelection;
class ShortcutRecorder;
struct ViewModels;

// (No Q_OBJECT: it declares no signals or slots, and its meta-object would tie every user of the
// module's other types to the application.)
class Interface : public QObject, public app::WindowHost {
public:
    // The application must outlive the interface.
    Interface(app::Application& app, std::unique_ptr<platform::ColorSchemeSource> colorScheme,
              std::unique_ptr<platform::WindowHints> windowHints, QObject* parent = nullptr);
    ~Interface() override;

    // WindowHost
    void show(app::AppWindow window) override;
    void close(app::AppWindow window) override;
    bool isVisible(app::AppWindow window) const override;
    void selectSection(app::MainSection section) override;
    void showCorrectLast(const QString& original, std::function<void(std::optional<QString>)> done) override;
    void beep() override;

    Theme& theme() { return *theme_; }
    QQmlEngine& engine() { return *engine_; }
    PillController& pill() { return *pillWindow_; }
    TrayMenu& trayMenu() { return *trayMenu_; }
    QSystemTrayIcon& trayIcon() { return *tray_; }
    // The window, if it was made.
    QQuickWindow* window(app::AppWindow window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQuickWindow* make(app::AppWindow window);
    std::unique_ptr<QQuickWindow> frame(const QString& title, QSize size, bool resizable);
    void applyAppearance();
    void updateTray();
    // A window appeared or went: the task-bar presence follows, and the application announces it.
    void windowVisibilityChanged();

    app::Application& app_;
    std::unique_ptr<platform::WindowHints> windowHints_;
    std::unique_ptr<Theme> theme_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<ShortcutRecorder> recorder_;
    std::unique_ptr<ViewModels> models_;
    std::unique_ptr<PillModel> pillModel_;
    std::unique_ptr<PillController> pillWindow_;
    std::unique_ptr<PillBinding> pillBinding_;
    std::unique_ptr<TrayIconLook> trayLook_;
    std::unique_ptr<TrayMenu> trayMenu_;
    std::unique_ptr<MenuLook> menuLook_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    struct Window {
        std::unique_ptr<QQuickWindow> window;
        std::unique_ptr<QQuickItem> view;
    };
    std::map<app::AppWindow, Window> windows_;
    bool inTaskBar_ = false;
};

} // namespace sorvane::ui
