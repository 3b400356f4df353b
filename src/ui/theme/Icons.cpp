/*
 * Draws SVG resources as images in a single colour. drawing() loads and checks a resource on first
 * request and keeps its bytes, render() rasterizes them anew for each call at the asked size, and
 * IconImage calls render() from paint(), scheduling a repaint when its name, colour or width
 * changes. Rendered images are not cached, only the SVG bytes.
 */
#include "ui/theme/Icons.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <cmath>

namespace sorvane::ui {

namespace {

// In the order of IconName.
constexpr std::array<const char*, 21> rawValues{
    "app-window", "book",     "check", "copy", "download", "home",         "info",
    "infinity",   "keyboard", "mic",   "plus", "pointer",  "search",       "shield",
    "trash",      "sliders",  "type",  "zap",  "pencil",   "chevron-down", "chevron-right",
};

// The cast relies on IconName counting up from 0 without gaps. A new icon needs its enumerator,
// its entry in rawValues at the same position and a larger array size.
constexpr std::array<IconName, 21> everyIcon() {
    std::array<IconName, 21> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = IconName(i);
    return names;
}

} // namespace

const std::array<IconName, 21> allIconNames = everyIcon();

QString rawValue(IconName name) {
    return QString::fromLatin1(rawValues[std::size_t(name)]);
}

namespace Icons {

namespace {

// The SVG text of each resource asked for, empty when it is missing or unreadable. Items paint on the
// render thread, so the cache is guarded.
QByteArray drawing(const QString& resource) {
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    // Held through reading and parsing as well, so two threads asking for the same resource cannot
    // both load it.
    const QMutexLocker lock(&mutex);
    if (const auto found = cache.constFind(resource); found != cache.cend()) return *found;
    QByteArray svg;
    if (QFile file(QStringLiteral(":/sorvane/icons/%1.svg").arg(resource)); file.open(QIODevice::ReadOnly)) {
        svg = file.readAll();
        if (!QSvgRenderer(svg).isValid()) svg.clear();
    }
    // Failures are stored too, as empty bytes, so a missing resource is not opened again.
    cache.insert(resource, svg);
    return svg;
}

} // namespace

QImage render(const QString& resource, int pixels, const QColor& color) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QByteArray svg = drawing(resource);
    // A size of 0 or less has made a null image above, which is returned undrawn.
    if (svg.isEmpty() || pixels <= 0) return image;
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // A template: only the drawing's coverage counts, in the asked colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

bool exists(const QString& resource) {
    return !drawing(resource).isEmpty();
}

} // namespace Icons

IconImage::IconImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
}

void IconImage::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    emit nameChanged();
    update();
}

void IconImage::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    emit colorChanged();
    update();
}

void IconImage::paint(QPainter* painter) {
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rasterized in device pixels and drawn back in logical ones to stay sharp on scaled screens.
    // A 24 × 20 item at ratio 1.5 renders 30 pixels, giving a side of 20 and a left offset of 2.
    const int pixels = int(std::lround(std::min(width(), height()) * ratio));
    if (name_.isEmpty() || pixels <= 0) return;
    const QImage image = Icons::render(name_, pixels, color_);
    const qreal side = pixels / ratio;
    painter->drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), image);
}

} // namespace sorvane::ui
