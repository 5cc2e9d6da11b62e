/*
 * Describes a failed upload for Sentry as tags, extra data and a grouping fingerprint, with the
 * retryable flag choosing the category and the group.
 */
#include "feature/chat/model/upload/chat_upload_exception.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QList<QPair<QString, QString>> ChatUploadException::sentryTags() const
{
    return {{u"handled"_s, u"true"_s},
            {u"operation"_s, u"attachment.upload"_s},
            {u"error.category"_s, retryable ? u"transient_upload"_s : u"upload_rejected"_s}};
}

QVariantMap ChatUploadException::sentryExtra() const
{
    QVariantMap extra;
    if (multipartUploadId && !multipartUploadId->isEmpty())
        extra.insert(u"multipartUploadId"_s, *multipartUploadId);
    return extra;
}

QStringList ChatUploadException::sentryFingerprint() const
{
    // Sentry replaces "{{ default }}" with its own grouping, so the other two entries split those
    // groups further.
    return {u"{{ default }}"_s, u"attachment_upload"_s, retryable ? u"retryable"_s : u"terminal"_s};
}

} // namespace osvara::chat
