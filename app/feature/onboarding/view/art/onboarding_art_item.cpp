/*
 * Holds the theme flag; a different value emits the change signal and schedules a repaint, an
 * equal one does nothing.
 */
#include "feature/onboarding/view/art/onboarding_art_item.h"

namespace osvara::onboarding {

OnboardingArtItem::OnboardingArtItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void OnboardingArtItem::setDark(bool dark)
{
    if (dark == _dark)
        return;
    _dark = dark;
    emit darkChanged();
    update();
}

} // namespace osvara::onboarding
