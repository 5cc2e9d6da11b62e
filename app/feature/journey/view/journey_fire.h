#pragma once
// JourneyFire: the journey's flame, lit (coloured, the same in both themes) or unlit (grey, from the
// theme's tokens), drawn in a 100 × 100 design square scaled to the item. It has no motion of its own.
#include <QPainter>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::journey {

class JourneyFire : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool lit READ lit WRITE setLit NOTIFY litChanged FINAL)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged FINAL)
public:
    explicit JourneyFire(QQuickItem *parent = nullptr);

    bool lit() const { return _lit; }
    void setLit(bool lit);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    void paint(QPainter *painter) override;

    // Paints the flame into the rectangle (0, 0, size).
    static void paintFlame(QPainter &painter, const QSizeF &size, bool lit, bool dark);

signals:
    void litChanged();
    void darkChanged();

private:
    bool _lit = true;
    bool _dark = true;
};

} // namespace osvara::journey
