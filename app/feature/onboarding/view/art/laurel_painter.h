#pragma once
// LaurelPainter: the rating's laurel, seven filled leaves on either side of the box's vertical
// centre line, mirrored, climbing and turning inwards. The 280 x 135 design space is scaled
// uniformly into the box and centred; it has no inputs and never repaints.
#include "feature/onboarding/view/art/onboarding_art_item.h"

#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

class LaurelPainter : public osvara::onboarding::OnboardingArtItem {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr double designWidth = 280;
    static constexpr double designHeight = 135;
    static constexpr int leavesPerSide = 7;

    explicit LaurelPainter(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;
    static void paintLaurel(QPainter &painter, bool dark);
    // Leaf j's centre on the right-hand side, in design coordinates, and its turn in radians.
    static QPointF leafCentre(int j);
    static double leafTurn(int j);
};

} // namespace osvara::onboarding
