#pragma once
// The application's interface over the application model: the QML engine with the theme (following the
// appearance setting), the status pill, the tray icon with its menu, and the three windows the model asks
// for (main window on a page, onboarding, correct-last). It registers itself as the model's window host
// and tells the model when a window closes. Ctrl+W closes a window, Ctrl+Q quits, Ctrl+, opens the
// settings page (unless the shortcut recorder is recording).

#include "app/shell/Application.h"
#include "app/shell/WindowHost.h"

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
class MainSelection;
class ViewModels;

// (No Q_OBJECT: it declares no signals or slots, and its meta-object would tie every user of the
// module's other types to the application model.)
class Interface : public QObject, public app::WindowHost {
public:
    explicit Interface(app::Application& model, QObject* parent = nullptr);
    ~Interface() override;

    // WindowHost
    void show(app::AppWindow window) override;
    void close(app::AppWindow window) override;
    bool isVisible(app::AppWindow window) const override;
    void selectSection(app::MainSection section) override;
    void showCorrectLast(const QString& original, std::function<void(std::optional<QString>)> done) override;
    bool setTaskBarPresence(bool shown) override;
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

    app::Application& model_;
    std::unique_ptr<Theme> theme_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<ViewModels> models_;
    std::unique_ptr<PillModel> pillModel_;
    std::unique_ptr<PillController> pillWindow_;
    std::unique_ptr<PillBinding> pillBinding_;
    std::unique_ptr<TrayIconLook> trayLook_;
    std::unique_ptr<TrayMenu> trayMenu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    struct Window {
        std::unique_ptr<QQuickWindow> window;
        std::unique_ptr<QQuickItem> view;
    };
    std::map<app::AppWindow, Window> windows_;
    std::function<void(std::optional<QString>)> correctDone_;
};

} // namespace sorvane::ui
