#pragma once
// Where a playable attachment's bytes come from: the playback version's (or the source's)
// address, resolved when private; none when the attachment cannot play, no access could be had,
// or it names a local file this session did not attach.
#include "core/async/future.h"
#include "feature/chat/model/attachment_presentation.h"

#include <QUrl>
#include <optional>

namespace osvara::chat {

struct MediaAddress {
    QUrl url;          // empty on failure
    QString errorType; // why there is none: "StateError" or "UnsafeLocalFile"
};

struct AttachmentViewServices;

core::Future<MediaAddress> mediaUrl(const AttachmentViewServices &services, const AttachmentEntry &entry,
                                    bool refresh);
// A player source for an address under the local-file rule; empty when refused.
QUrl playerSourceOf(const AttachmentViewServices &services, const QString &address);
// Writes the failure line through the services.
void logMediaFailure(const AttachmentViewServices &services, const AttachmentEntry &entry,
                     const QString &stage, const QString &errorType);

} // namespace osvara::chat
