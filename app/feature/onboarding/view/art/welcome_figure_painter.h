#pragma once
// WelcomeFigurePainter: the walker in front of the welcome scene's staircase, a person drawn in the
// scene's line paint who stands on the ground line and reaches towards the steps. It paints its
// 168 x 178 design space scaled uniformly into its box; it has no inputs and never repaints.
#include "feature/onboarding/view/art/onboarding_art_item.h"

#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

class WelcomeFigurePainter : public osvara::onboarding::OnboardingArtItem {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr double designWidth = 168;
    static constexpr double designHeight = 178;

    explicit WelcomeFigurePainter(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;
    // The figure on a painter already in its design coordinates.
    static void paintFigure(QPainter &painter, bool dark);
};

} // namespace osvara::onboarding
