#pragma once
// JourneyLoadingShimmer: three placeholder rows shaped like linked work, filled with a highlight
// band (the theme's neutral29 over neutral21d) that sweeps left to right as `phase` goes from 0 to
// 1; with reduced motion it stands still.
#include <QPainter>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::journey {

class JourneyLoadingShimmer : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal phase READ phase WRITE setPhase NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged FINAL)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged FINAL)
public:
    static constexpr int periodMs = 1700;
    explicit JourneyLoadingShimmer(QQuickItem *parent = nullptr);

    qreal phase() const { return _phase; }
    void setPhase(qreal phase);
    bool reduceMotion() const { return _reduceMotion; }
    void setReduceMotion(bool reduce);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    void paint(QPainter *painter) override;

    // The band's gradient over a width at a phase from 0 to 1.
    static QLinearGradient band(qreal width, qreal phase, bool dark = true);

signals:
    void phaseChanged();
    void reduceMotionChanged();
    void darkChanged();

private:
    qreal _phase = 0;
    bool _reduceMotion = false;
    bool _dark = true;
};

} // namespace osvara::journey
