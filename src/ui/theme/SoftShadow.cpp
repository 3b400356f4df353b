/*
 * Draws a blurred rounded rectangle on the CPU, with no effect from the graphics hardware. A
 * setter that receives a new value goes through changed(), which notifies QML and schedules a
 * repaint. paint then insets the shape by margin(), scales it to device pixels and calls render,
 * which draws the coverage, blurs it and uses it to mask a plain fill of the colour.
 */
#include "ui/theme/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>
#include <vector>

namespace sorvane::ui {

namespace {

// One pass of a running-sum box blur along rows (step 1) or columns (step = stride) of an 8-bit buffer.
void boxPass(uchar* data, int lines, int length, int lineStride, int step, int radius) {
    // The pass writes its results in place, so it averages from a copy of the line; otherwise
    // blurred values would feed into later sums.
    std::vector<int> line(std::size_t(length), 0);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        uchar* p = data + l * lineStride;
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = p[i * step];
        int sum = 0;
        // This is the window centred on index -1, so the first step of the loop below can slide it
        // like any other. Positions outside the line count as 0.
        for (int i = -radius - 1; i < radius; ++i)
            sum += (i >= 0 && i < length) ? line[std::size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const int in = i + radius, out = i - radius - 1;
            sum += (in < length ? line[std::size_t(in)] : 0) - (out >= 0 ? line[std::size_t(out)] : 0);
            p[i * step] = uchar(sum / window);
        }
    }
}

} // namespace

SoftShadow::SoftShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void SoftShadow::changed() {
    emit shapeChanged();
    update();
}

void SoftShadow::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    changed();
}

void SoftShadow::setRadius(qreal radius) {
    if (radius == radius_) return;
    radius_ = radius;
    changed();
}

void SoftShadow::setBlur(qreal blur) {
    if (blur == blur_) return;
    blur_ = blur;
    changed();
}

void SoftShadow::setOffsetY(qreal offset) {
    if (offset == offsetY_) return;
    offsetY_ = offset;
    changed();
}

void SoftShadow::setStrength(qreal strength) {
    if (strength == strength_) return;
    strength_ = strength;
    changed();
}

qreal SoftShadow::margin() const {
    // Three blur passes of about half the blur each spread the edge by about 1.5 times the blur. A
    // blur of 4 with an offset of 2 or -2 gives 8.
    return std::ceil(blur_ * 1.5 + std::abs(offsetY_));
}

QImage SoftShadow::render(QSize size, QRectF shape, qreal radius, qreal blur, const QColor& color) {
    QImage coverage(size, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        // The inner scope ends this painter before boxPass changes the pixels directly.
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(shape, radius, radius);
    }
    // Three box passes each way come close to a Gaussian of about half the blur radius.
    const int box = std::max(0, int(std::lround(blur / 2)));
    // A blur below 1 rounds to 0 and leaves the edge sharp; a blur of 4 gives radius 2, a window
    // of 5 pixels.
    if (box > 0) {
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(coverage.bits(), size.height(), size.width(), int(coverage.bytesPerLine()), 1, box);
            // Columns swap the roles: neighbouring lines are 1 byte apart and steps within a line
            // are bytesPerLine, which can exceed the width because scan lines are padded.
            boxPass(coverage.bits(), size.width(), size.height(), 1, int(coverage.bytesPerLine()), box);
        }
    }
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(color);
    QPainter painter(&shadow);
    // DestinationIn keeps the fill only in proportion to the coverage's alpha.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, coverage);
    return shadow;
}

void SoftShadow::paint(QPainter* painter) {
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize size(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (size.isEmpty()) return;
    const qreal m = margin();
    const QRectF shape = QRectF(m, m + offsetY_, width() - 2 * m, height() - 2 * m);
    const QRectF device(shape.topLeft() * ratio, shape.size() * ratio);
    // The corner radius is held to half the shorter side, so an oversized radius gives fully
    // rounded ends.
    const qreal r = std::min(radius_, std::min(shape.width(), shape.height()) / 2) * ratio;
    QColor color = color_;
    // Strength can push the product past 1, which setAlphaF does not accept.
    color.setAlphaF(std::min(1.0f, color.alphaF() * float(strength_)));
    painter->drawImage(QRectF(0, 0, width(), height()), render(size, device, r, blur_ * ratio, color));
}

} // namespace sorvane::ui
