#pragma once
// A soft drop shadow under a rounded shape, drawn once per size or colour (no shader effects, so it works
// with every scene-graph backend). The item extends `margin` beyond the shape on each side.

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace sorvane::ui {

class SoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY shapeChanged)
    Q_PROPERTY(qreal strength READ strength WRITE setStrength NOTIFY shapeChanged)
    Q_PROPERTY(qreal margin READ margin NOTIFY shapeChanged)

public:
    explicit SoftShadow(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    qreal blur() const { return blur_; }
    void setBlur(qreal blur);
    qreal offsetY() const { return offsetY_; }
    void setOffsetY(qreal offset);
    // A factor on the colour's opacity (at most fully opaque).
    qreal strength() const { return strength_; }
    void setStrength(qreal strength);
    // How far the item reaches beyond the shape: enough for the blur and the offset.
    qreal margin() const;

    void paint(QPainter* painter) override;

    // The shadow of a rounded rectangle of `shape` (device pixels) inside an image of `size`: the shape's
    // coverage, blurred by about `blur` pixels, in `color`.
    static QImage render(QSize size, QRectF shape, qreal radius, qreal blur, const QColor& color);

signals:
    void shapeChanged();

private:
    void changed();

    QColor color_ = QColor(0, 0, 0, 64);
    qreal radius_ = 0;
    qreal blur_ = 4;
    qreal offsetY_ = 0;
    qreal strength_ = 1;
};

} // namespace sorvane::ui
