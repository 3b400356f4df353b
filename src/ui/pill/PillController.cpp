/*
 * Keeps a transparent, fixed-size Qt Quick window in step with the pill model. The model's
 * stateChanged and a change of the idle setting both lead to update(), which either hides the
 * window or places, masks and raises it. The mask follows the view's capsuleRect property, so it
 * is recomputed when that property notifies as well as before the hidden window is shown.
 */
#include "ui/pill/PillController.h"

#include "ui/UiEngine.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QScreen>
#include <QSurfaceFormat>
#include <cmath>

namespace sorvane::ui {

namespace {

// How far the capsule's shadow reaches beyond it.
constexpr qreal shadowMargin = 10;

} // namespace

PillController::PillController(PillModel& model, QQmlEngine& engine, platform::WindowHints& hints,
                               QObject* parent)
    : QObject(parent), model_(model), hints_(hints), window_(std::make_unique<QQuickWindow>()) {
    window_->setTitle(QStringLiteral("Sorvane Pill"));
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                      Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    // Showing the pill must never move the focus away from the field the text goes to.
    if (hints_.unmanagedPopups()) window_->setFlag(Qt::X11BypassWindowManagerHint);
    // The alpha channel has to be requested before update() creates the native window; the
    // transparent background relies on it.
    QSurfaceFormat format = window_->format();
    format.setAlphaBufferSize(8);
    window_->setFormat(format);
    window_->setColor(Qt::transparent);
    window_->resize(size);
    window_->setMinimumSize(size);
    window_->setMaximumSize(size);

    view_ = createView(engine, QStringLiteral("PillView"),
                       {{QStringLiteral("pill"), QVariant::fromValue(&model)}});
    if (view_) {
        view_->setParentItem(window_->contentItem());
        view_->setSize(QSizeF(size));
        // The property is known only by name at run time, so the connection is string-based and
        // updateShape has to stay declared as a slot.
        QQmlProperty(view_.get(), QStringLiteral("capsuleRect"))
            .connectNotifySignal(this, SLOT(updateShape()));
    }
    connect(&model_, &PillModel::stateChanged, this, &PillController::update);
    update();
}

PillController::~PillController() {
    view_.reset(); // before its window
}

void PillController::setShowWhileIdle(bool show) {
    if (show == showWhileIdle_) return;
    showWhileIdle_ = show;
    update();
}

bool PillController::shows(core::DictationState::Case state, bool showWhileIdle) {
    return state != core::DictationState::Case::idle || showWhileIdle;
}

// On an available area of 1920 × 1040 at the origin, the 360 × 64 window lands at x = 780 and y =
// 1040 - 8 - 64 = 968.
QPoint PillController::placement(const QRect& available, QSize window) {
    return {available.x() + (available.width() - window.width()) / 2,
            available.y() + available.height() - 8 - window.height()};
}

QRegion PillController::shape(const QRectF& capsule, bool compositing, qreal margin) {
    if (compositing) return QRegion(capsule.adjusted(-margin, -margin, margin, margin).toAlignedRect());
    // Without a compositor, transparent pixels show black: cut the window to the capsule, row by row.
    const QRect bounds = capsule.toAlignedRect();
    const qreal radius = bounds.height() / 2.0;
    QRegion region;
    for (int row = 0; row < bounds.height(); ++row) {
        // The distance from the row's centre to the capsule's middle line gives the inset by the
        // circle equation. For a height of 40 the radius is 20: row 0 has dy 19.5 and an inset of
        // floor(20 - 4.44) = 15, row 19 has dy 0.5 and an inset of 0.
        const qreal dy = std::abs(row + 0.5 - radius);
        const int inset = int(std::floor(radius - std::sqrt(std::max(0.0, radius * radius - dy * dy))));
        region += QRect(bounds.x() + inset, bounds.y() + row, bounds.width() - 2 * inset, 1);
    }
    return region;
}

void PillController::position() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    if (window_->screen() != screen) window_->setScreen(screen);
    window_->setPosition(placement(screen->availableGeometry(), window_->size()));
}

void PillController::update() {
    if (!shows(model_.state().which, showWhileIdle_)) {
        window_->hide();
        return;
    }
    position();
    if (!window_->isVisible()) {
        // The native window is created while still hidden, so the switcher hint and the mask are
        // applied before it appears.
        window_->create();
        hints_.keepOutOfSwitchers(*window_);
        updateShape();
        window_->show();
    }
    window_->raise();
}

void PillController::updateShape() {
    if (!view_) return;
    const QRectF capsule = QQmlProperty::read(view_.get(), QStringLiteral("capsuleRect")).toRectF();
    // An empty rectangle, which is also what an unreadable property yields, leaves the previous
    // mask in place.
    if (capsule.isEmpty()) return;
    window_->setMask(shape(capsule, hints_.compositing(), shadowMargin));
}

} // namespace sorvane::ui
