#pragma once
// The attachment views' services and the image preview of every view in a window, over the
// application's attachment and playback coordinators.
#include "app/app_export.h"
#include "feature/chat/controller/attachment/message_image_preview.h"

class QQuickWindow;

namespace osvara::app {

// The preview's dialog over the chat's gallery, saving and sharing through the application's
// attachment coordinator.
OSVARA_APP_EXPORT chat::MessageImagePreview::Actions applicationImagePreview();
// Set on the window, so that views outside the chat page (a run's report, the demos) find them too.
OSVARA_APP_EXPORT void provideAttachmentViews(QQuickWindow &window);

} // namespace osvara::app
