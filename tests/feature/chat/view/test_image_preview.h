#pragma once
// The image preview the views of a test open their images in, with the test's actions and the
// chat's gallery dialog.
#include "feature/chat/controller/attachment/attachment_services.h"
#include "feature/chat/controller/attachment/message_image_preview.h"
#include "feature/chat/view/image_gallery_opener.h"

#include <memory>

namespace osvara::chat::test {

class TestImagePreview {
public:
    // Replaces the preview set on that object (a test's engine) by one over these actions.
    MessageImagePreview &use(QObject &on, MessageImagePreview::Actions actions = {})
    {
        actions.open = openImageGallery;
        _preview = std::make_unique<MessageImagePreview>(std::move(actions));
        AttachmentServices::of(&on)->setImagePreview(_preview.get());
        return *_preview;
    }
    MessageImagePreview *operator->() const { return _preview.get(); }

private:
    std::unique_ptr<MessageImagePreview> _preview;
};

} // namespace osvara::chat::test
