/*
 * Equips a window with the attachment services and the image preview that the views in it look up.
 */
#include "app/attachment_view_wiring.h"

#include "core/async/qt_scheduler.h"
#include "feature/chat/controller/attachment/attachment_services.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/media_playback_coordinator.h"
#include "feature/chat/view/image_gallery_opener.h"

#include <QQuickWindow>

namespace osvara::app {

chat::MessageImagePreview::Actions applicationImagePreview()
{
    return chat::MessageImagePreview::over(chat::AttachmentPreviewCoordinator::instance(),
                                           chat::openImageGallery);
}

void provideAttachmentViews(QQuickWindow &window)
{
    // The window owns the scheduler, so the clock lasts as long as the window whose services use
    // it.
    auto *scheduler = new core::QtScheduler(&window);
    chat::AttachmentServices::provide(
        &window,
        std::make_shared<const chat::AttachmentViewServices>(chat::AttachmentViewServices::forApplication(
            chat::AttachmentPreviewCoordinator::instance(), chat::MediaPlaybackCoordinator::instance(),
            *scheduler)));
    // Must follow provide(): of() looks up what was just set on this window, and its result is
    // used without a test. The window owns the preview as well.
    chat::AttachmentServices::of(&window)->setImagePreview(
        new chat::MessageImagePreview(applicationImagePreview(), &window));
}

} // namespace osvara::app
