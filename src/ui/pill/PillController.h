#pragma once
// The status pill's window: a frameless tool window, 360 × 64, that stays on top, never takes the
// keyboard focus and stays out of window switchers. It is shown in every state but idle (and while
// idle when the idle pill is asked for), at the bottom centre of the screen under the mouse pointer,
// and only its capsule takes clicks.

#include "platform/WindowHints.h"
#include "ui/pill/PillModel.h"

#include <QObject>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QRegion>
#include <memory>

class QQmlEngine;

namespace sorvane::ui {

class PillController : public QObject {
    Q_OBJECT
public:
    static constexpr QSize size{360, 64};

    // Builds the window showing PillView for `model`; the engine must be set up with installUi. The hints
    // must outlive the controller.
    PillController(PillModel& model, QQmlEngine& engine, platform::WindowHints& hints, QObject* parent = nullptr);
    ~PillController() override;

    bool showWhileIdle() const { return showWhileIdle_; }
    void setShowWhileIdle(bool show);

    // Whether the pill is on screen in a state.
    static bool shows(core::DictationState::Case state, bool showWhileIdle);
    // The window's top-left corner on a screen's available area: centred, its bottom 8 above the area's.
    static QPoint placement(const QRect& available, QSize window);
    // The window's shape around a capsule: the rounded capsule itself, or with a compositor, the
    // capsule's bounds grown by `margin` so its shadow shows.
    static QRegion shape(const QRectF& capsule, bool compositing, qreal margin);

    QQuickWindow& window() { return *window_; }
    QQuickItem& view() { return *view_; }
    // Moves the window to the screen under the pointer (or the primary screen).
    void position();

private slots:
    void updateShape();

private:
    void update();

    PillModel& model_;
    platform::WindowHints& hints_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> view_;
    bool showWhileIdle_ = false;
};

} // namespace sorvane::ui
