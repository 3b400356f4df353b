#pragma once
// The named template icons: our own monochrome SVG drawings on a 24-pixel grid, shipped as resources and
// drawn in any colour and size. `IconImage` is the item QML's `Icon` draws with.

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <array>

namespace sorvane::ui {

enum class IconName {
    appWindow,
    book,
    check,
    copy,
    download,
    home,
    info,
    infinity,
    keyboard,
    mic,
    plus,
    pointer,
    search,
    shield,
    trash,
    sliders,
    type,
    zap,
    pencil,
    chevronDown,
    chevronRight
};

// Every icon, in the order above.
extern const std::array<IconName, 21> allIconNames;
// The raw value, which is also the resource name: "app-window", "chevron-down", …
QString rawValue(IconName name);

namespace Icons {

// The drawing of a resource ("mic", "tray/waveform", …) filled with `color` in a square of `pixels`;
// a transparent square when the resource is missing or unreadable. Each drawing is read once per process.
QImage render(const QString& resource, int pixels, const QColor& color);
// Whether the resource exists and reads as an SVG drawing.
bool exists(const QString& resource);

} // namespace Icons

class IconImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit IconImage(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();

private:
    QString name_;
    QColor color_ = Qt::black;
};

} // namespace sorvane::ui
