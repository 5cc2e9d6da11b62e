#pragma once
// JourneyStripView: paints a month strip's day tiles (13 px squares with a radius of 4, or 10 and
// 3 when compact) in two rows of equal columns.
#include "feature/journey/view/journey_strip_data.h"

#include <QPainter>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::journey {

class JourneyStripView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(osvara::journey::JourneyStripData strip READ strip WRITE setStrip NOTIFY stripChanged FINAL)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged FINAL)
public:
    explicit JourneyStripView(QQuickItem *parent = nullptr);

    JourneyStripData strip() const { return _strip; }
    void setStrip(const JourneyStripData &strip);
    bool compact() const { return _compact; }
    void setCompact(bool compact);
    void paint(QPainter *painter) override;

    static void paintStrip(QPainter &painter, const QSizeF &size, const JourneyStrip &strip, bool compact);
    // The fill of a tile: #30313A (faint outside tracking), #69588F, #9078D8, #B49BFF to #745DE8.
    static QBrush tileBrush(const JourneyStripCell &cell, const QRectF &tile);

signals:
    void stripChanged();
    void compactChanged();

private:
    void updateHeight();

    JourneyStripData _strip;
    bool _compact = false;
};

} // namespace osvara::journey
