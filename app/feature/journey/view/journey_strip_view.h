#pragma once
// JourneyStripView: paints a month strip's day tiles (13 px squares with a radius of 4, or 10 and
// 3 when compact) in two rows of equal columns, in the theme's colours.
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
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged FINAL)
public:
    explicit JourneyStripView(QQuickItem *parent = nullptr);

    JourneyStripData strip() const { return _strip; }
    void setStrip(const JourneyStripData &strip);
    bool compact() const { return _compact; }
    void setCompact(bool compact);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    void paint(QPainter *painter) override;

    static void paintStrip(QPainter &painter, const QSizeF &size, const JourneyStrip &strip, bool compact,
                           bool dark = true);
    // The fill of a tile in the theme's tokens: an empty day neutral21d (faint outside tracking),
    // then violet45, violet66 and violet80 to violet64b.
    static QBrush tileBrush(const JourneyStripCell &cell, const QRectF &tile, bool dark = true);

signals:
    void stripChanged();
    void compactChanged();
    void darkChanged();

private:
    void updateHeight();

    JourneyStripData _strip;
    bool _compact = false;
    bool _dark = true;
};

} // namespace osvara::journey
