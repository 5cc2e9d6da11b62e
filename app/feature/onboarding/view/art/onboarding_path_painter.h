#pragma once
// OnboardingPathPainter: the message steps' illustration at the motion value t (0..1) over a faint
// grid. With the milestone flag a path climbs through three milestones that pop in with a check
// mark; without it eight rays grow out of a person's portrait. The 300 x 230 design space is
// centred horizontally (not stretched) and stretched to the box's height; line widths and radii
// keep their design size.
#include "feature/onboarding/view/art/onboarding_art_item.h"

#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

class OnboardingPathPainter : public osvara::onboarding::OnboardingArtItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double t READ t WRITE setT NOTIFY tChanged FINAL)
    Q_PROPERTY(bool milestone READ milestone WRITE setMilestone NOTIFY milestoneChanged FINAL)
public:
    static constexpr double designWidth = 300;
    static constexpr double designHeight = 230;

    explicit OnboardingPathPainter(QQuickItem *parent = nullptr);

    double t() const { return _t; }
    void setT(double t);
    bool milestone() const { return _milestone; }
    void setMilestone(bool milestone);

    void paint(QPainter *painter) override;
    // Where a design point lands in a box of that size.
    static QPointF place(QPointF design, QSizeF box);
    // How far milestone i (0..2) has popped in at t: 0 is not drawn, 1 is its full size.
    static double milestoneScale(int index, double t);

signals:
    void tChanged();
    void milestoneChanged();

private:
    double _t = 1;
    bool _milestone = false;
};

} // namespace osvara::onboarding
