#pragma once
// GlowingBorder: the turning glow ring on a rounded rectangle (GlowingGradientBorderPainter). The
// stroke's outer edge lies on the item's edge; a sweep gradient through five colours turns by
// `progress` of a full turn. An inactive ring draws nothing.
#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainterPath;

namespace osvara::chat {

class GlowingBorder : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY changed FINAL)
    Q_PROPERTY(qreal borderRadius READ borderRadius WRITE setBorderRadius NOTIFY changed FINAL)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed FINAL)
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY changed FINAL)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed FINAL)
public:
    explicit GlowingBorder(QQuickItem *parent = nullptr);

    qreal progress() const { return _progress; }
    void setProgress(qreal progress);
    qreal borderRadius() const { return _borderRadius; }
    void setBorderRadius(qreal radius);
    qreal strokeWidth() const { return _strokeWidth; }
    void setStrokeWidth(qreal width);
    const QList<QColor> &colors() const { return _colors; }
    void setColors(const QList<QColor> &colors);
    bool active() const { return _active; }
    void setActive(bool active);

    void paint(QPainter *painter) override;

    // The ring's path in a view of that size: the outer rectangle shrunk by half the stroke, its
    // corners the radius less half the stroke.
    static QPainterPath ringPath(QSizeF size, qreal borderRadius, qreal strokeWidth);

signals:
    void changed();

private:
    void setAndUpdate(auto &field, auto value);

    qreal _progress = 0;
    qreal _borderRadius = 18;
    qreal _strokeWidth = 1.1;
    QList<QColor> _colors;
    bool _active = false;
};

} // namespace osvara::chat
