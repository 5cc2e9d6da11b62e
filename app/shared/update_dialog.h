#pragma once
// showUpdateDialog: puts the update overlay over the whole window (above every route and taking
// all input) and completes when it has been dismissed; a forced overlay never completes.
#include "core/async/future.h"
#include "core/update/update_overlay_actions.h"

#include <QQuickItem>

namespace osvara::shared {

// The overlay item is created in the QML engine of the root overlay item. Without an overlay the
// future completes at once and nothing is shown.
core::Future<core::Done> showUpdateDialog(QQuickItem *rootOverlay, core::UpdateOverlayRequest request,
                                          core::PlatformChannels &channels,
                                          core::UpdateOverlayActions::UrlOpener opener = {});

} // namespace osvara::shared
