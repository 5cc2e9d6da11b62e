/*
 * Derives an updated attachment record from an existing one and leaves the original untouched. The
 * shorter overload forwards to the longer with no optional changes, so the replacement rules live
 * in one place.
 */
#include "feature/chat/model/pending_composer_attachment.h"

namespace osvara::chat {

PendingComposerAttachment PendingComposerAttachment::copyWith(bool newIsUploading,
                                                              const std::optional<QString> &newError,
                                                              bool newRetryable, const Changes &changes) const
{
    // Starting from a full copy carries over the file and each field that no later line replaces.
    PendingComposerAttachment next = *this;
    next.isUploading = newIsUploading;
    next.error = newError;
    next.retryable = newRetryable;
    // Tests presence, not value: a record at 0.8 given a progress of 0.0 goes back to 0.0, while
    // none keeps 0.8.
    if (changes.uploadProgress)
        next.uploadProgress = *changes.uploadProgress;
    if (changes.uploadStage)
        next.uploadStage = *changes.uploadStage;
    // None means keep here, so this method cannot clear an attachment or, below, an upload id.
    if (changes.uploadedAttachment)
        next.uploadedAttachment = changes.uploadedAttachment;
    if (changes.multipartUploadId)
        next.multipartUploadId = changes.multipartUploadId;
    return next;
}

PendingComposerAttachment PendingComposerAttachment::copyWith(bool newIsUploading,
                                                              const std::optional<QString> &newError,
                                                              bool newRetryable) const
{
    return copyWith(newIsUploading, newError, newRetryable, Changes{});
}

} // namespace osvara::chat
