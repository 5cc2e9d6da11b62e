#pragma once
// ChatUploadException: a failed attachment upload. Its message is shown to the user unchanged;
// `retryable` says whether a retry makes sense, and a retry passes `multipartUploadId` back.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace osvara::chat {

struct ChatUploadException {
    QString message;
    bool retryable = false;
    std::optional<QString> multipartUploadId;

    // "handled", "operation" = "attachment.upload", "error.category" by the retryable flag.
    QList<QPair<QString, QString>> sentryTags() const;
    // "multipartUploadId" when present and not empty, otherwise nothing.
    QVariantMap sentryExtra() const;
    // "{{ default }}", "attachment_upload", then "retryable" or "terminal".
    QStringList sentryFingerprint() const;

    bool operator==(const ChatUploadException &) const = default;
};

} // namespace osvara::chat
