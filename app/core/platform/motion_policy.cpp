/*
 * Keeps the reduced-motion flag and signals it only when it really changes.
 */
#include "core/platform/motion_policy.h"

namespace osvara::core {

MotionPolicy::MotionPolicy(QObject *parent) : QObject(parent) {}

MotionPolicy::~MotionPolicy() = default;

void MotionPolicy::setReducedMotion(bool reduced)
{
    if (reduced == _reducedMotion)
        return;
    // Stored before the signal, so that slots reading the property see the new value.
    _reducedMotion = reduced;
    emit reducedMotionChanged();
}

} // namespace osvara::core
