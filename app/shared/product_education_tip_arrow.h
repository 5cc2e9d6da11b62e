#pragma once
// ProductEducationTipArrow: the tip bubble's arrow, a soft point drawn in the bubble's fill with
// its border along the two sides only, so that its open base joins the bubble's edge. It points
// up (the bubble below its control) or down.
#include "core/theme/color_tokens.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainterPath;

namespace osvara::shared {

class ProductEducationTipArrow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pointsUp READ pointsUp WRITE setPointsUp NOTIFY changed FINAL)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY changed FINAL)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed FINAL)
public:
    explicit ProductEducationTipArrow(QQuickItem *parent = nullptr);

    bool pointsUp() const { return _pointsUp; }
    void setPointsUp(bool up);
    QColor fillColor() const { return _fill; }
    void setFillColor(const QColor &color);
    QColor borderColor() const { return _border; }
    void setBorderColor(const QColor &color);

    void paint(QPainter *painter) override;

    // The open outline on a canvas of that size: from the base's left end over the point to its
    // right end, by three quadratic curves.
    static QPainterPath outline(QSizeF size, bool pointsUp);

signals:
    void changed();

private:
    bool _pointsUp = true;
    // The dark theme's bubble until the bubble hands over its own.
    QColor _fill = core::ColorTokens::of(true).neutral15;
    QColor _border = core::ColorTokens::of(true).neutral25;
};

} // namespace osvara::shared
