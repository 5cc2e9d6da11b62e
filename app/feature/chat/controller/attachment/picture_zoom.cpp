/*
 * Keeps the zoom within its range and signals only real changes.
 */
#include "feature/chat/controller/attachment/picture_zoom.h"

#include <algorithm>
#include <cmath>

namespace osvara::chat {

PictureZoom::PictureZoom(QObject *parent) : QObject(parent) {}

PictureZoom::~PictureZoom() = default;

double PictureZoom::clamped(double zoom)
{
    // Infinity goes to the base zoom too, not to the maximum; clamping alone would let NaN
    // through.
    return std::isfinite(zoom) ? std::clamp(zoom, minZoom, maxZoom) : minZoom;
}

void PictureZoom::setZoom(double zoom)
{
    const double next = clamped(zoom);
    if (next == _zoom)
        return;
    _zoom = next;
    emit zoomChanged();
}

} // namespace osvara::chat
