#pragma once
// JourneyLoadingShimmer: three placeholder rows shaped like linked work, filled with a highlight
// band (#46434F over #30313A) that sweeps left to right as `phase` goes from 0 to 1; with reduced
// motion it stands still.
#include <QPainter>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::journey {

class JourneyLoadingShimmer : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal phase READ phase WRITE setPhase NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged FINAL)
public:
    static constexpr int periodMs = 1700;
    explicit JourneyLoadingShimmer(QQuickItem *parent = nullptr);

    qreal phase() const { return _phase; }
    void setPhase(qreal phase);
    bool reduceMotion() const { return _reduceMotion; }
    void setReduceMotion(bool reduce);
    void paint(QPainter *painter) override;

    // The band's gradient over a width at a phase from 0 to 1.
    static QLinearGradient band(qreal width, qreal phase);

signals:
    void phaseChanged();
    void reduceMotionChanged();

private:
    qreal _phase = 0;
    bool _reduceMotion = false;
};

} // namespace osvara::journey
