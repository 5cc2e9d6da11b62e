#pragma once
// PendingComposerAttachment: the composer's record of one file that is being uploaded.
#include "feature/chat/model/attachment_upload_stage.h"
#include "feature/chat/model/chat_attachment_payload_dto.h"

#include <QString>
#include <optional>

namespace osvara::chat {

// A local file as the file picker gave it.
struct PickedFile {
    QString path{};
    QString name{};
    qint64 size = 0; // bytes
    bool operator==(const PickedFile &) const = default;
};

struct PendingComposerAttachment {
    PickedFile file{};
    bool isUploading = false;
    double uploadProgress = 0;                                    // 0..1
    std::optional<ChatAttachmentPayloadDto> uploadedAttachment{}; // none: not ready to send
    std::optional<QString> error{};
    bool retryable = false;
    AttachmentUploadStage uploadStage = AttachmentUploadStage::preparing;
    std::optional<QString> multipartUploadId{}; // kept so that a retry resumes the upload

    // The optional ones replace their field only when given.
    struct Changes {
        std::optional<double> uploadProgress{};
        std::optional<AttachmentUploadStage> uploadStage{};
        std::optional<ChatAttachmentPayloadDto> uploadedAttachment{};
        std::optional<QString> multipartUploadId{};
    };

    // isUploading, error (none clears it) and retryable always replace; file is always kept.
    PendingComposerAttachment copyWith(bool newIsUploading, const std::optional<QString> &newError,
                                       bool newRetryable, const Changes &changes) const;
    PendingComposerAttachment copyWith(bool newIsUploading, const std::optional<QString> &newError,
                                       bool newRetryable) const;

    bool operator==(const PendingComposerAttachment &) const = default;
};

} // namespace osvara::chat
