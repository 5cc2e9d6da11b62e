#pragma once
// ActivityShimmerPainter: the light sweep over a running step's text: a band of the highlight
// colour that fades in and out (a gradient brush) at the given progress, 0 at the left edge and 1
// past the right one. The view animates the progress, or holds it still when motion is reduced.
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class ActivityShimmerPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged FINAL)
    Q_PROPERTY(QColor highlight READ highlight WRITE setHighlight NOTIFY highlightChanged FINAL)
public:
    explicit ActivityShimmerPainter(QQuickItem *parent = nullptr);

    qreal progress() const { return _progress; }
    void setProgress(qreal progress);
    QColor highlight() const { return _highlight; }
    void setHighlight(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void progressChanged();
    void highlightChanged();

private:
    qreal _progress = 0;
    QColor _highlight = QColor(255, 255, 255, 26); // white at 10%
};

} // namespace osvara::chat
