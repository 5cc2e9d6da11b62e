/*
 * Makes upload rows and changed copies of them; the row copied from stays untouched.
 */
#include "feature/chat/controller/interactive_input/interactive_upload_item.h"

namespace osvara::chat {

InteractiveUploadItem InteractiveUploadItem::forFile(const QString &fieldId, const QString &localPath)
{
    InteractiveUploadItem item;
    item.fieldId = fieldId;
    item.localPath = localPath;
    // "/tmp/cat.png" gives "cat.png"; a path without a slash is taken whole, and one ending in a
    // slash gives an empty name.
    item.fileName = localPath.section(QLatin1Char('/'), -1);
    return item;
}

InteractiveUploadItem InteractiveUploadItem::copyWith(std::optional<double> progress_,
                                                      std::optional<ChatAttachmentPayloadDto> attachment_,
                                                      std::optional<QString> error_, bool clearError) const
{
    InteractiveUploadItem next = *this;
    if (progress_)
        next.progress = *progress_;
    // An attachment can be replaced here but not taken away; only the error can be cleared.
    if (attachment_)
        next.attachment = std::move(attachment_);
    if (clearError)
        next.error.reset();
    else if (error_)
        next.error = std::move(error_);
    return next;
}

} // namespace osvara::chat
