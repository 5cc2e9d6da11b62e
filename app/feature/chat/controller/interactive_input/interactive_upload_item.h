#pragma once
// InteractiveUploadItem: one file picked for an attachment field of an interactive request, with
// how far its upload has come. Identified by its field id and local path.
#include "feature/chat/model/chat_attachment_payload_dto.h"

#include <QString>
#include <optional>

namespace osvara::chat {

struct InteractiveUploadItem {
    QString fieldId;
    QString localPath;
    QString fileName; // the part of the path after its last "/"
    double progress = 0.0;
    std::optional<ChatAttachmentPayloadDto> attachment; // set once the transfer finished
    std::optional<QString> error;                       // set when the transfer failed

    // A new item for a file: the name from the path, nothing uploaded yet.
    static InteractiveUploadItem forFile(const QString &fieldId, const QString &localPath);

    // Keeps what is not given; clearError drops the error even when one is given.
    InteractiveUploadItem copyWith(std::optional<double> progress_ = std::nullopt,
                                   std::optional<ChatAttachmentPayloadDto> attachment_ = std::nullopt,
                                   std::optional<QString> error_ = std::nullopt,
                                   bool clearError = false) const;

    bool sameFile(const InteractiveUploadItem &other) const
    {
        return fieldId == other.fieldId && localPath == other.localPath;
    }
    bool isUploading() const { return !attachment && !error; }

    bool operator==(const InteractiveUploadItem &) const = default;
};

} // namespace osvara::chat
