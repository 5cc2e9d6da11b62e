#pragma once
// WelcomeStepsPainter: the welcome scene's line drawing at the motion value t (0..1): a staircase
// drawn up to its top over the first four fifths, then the flag raised on the top step and three
// glints. It paints the 300 x 190 scene scaled uniformly into its box and centred.
#include "feature/onboarding/view/art/onboarding_art_item.h"

#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

class WelcomeStepsPainter : public osvara::onboarding::OnboardingArtItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double t READ t WRITE setT NOTIFY tChanged FINAL)
public:
    static constexpr double designWidth = 300;
    static constexpr double designHeight = 190;

    explicit WelcomeStepsPainter(QQuickItem *parent = nullptr);

    double t() const { return _t; }
    void setT(double t);

    void paint(QPainter *painter) override;
    // The scene at t, on a painter already in scene coordinates.
    static void paintScene(QPainter &painter, double t, bool dark);

signals:
    void tChanged();

private:
    double _t = 1;
};

} // namespace osvara::onboarding
