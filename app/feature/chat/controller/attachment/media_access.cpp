#include "feature/chat/controller/attachment/media_access.h"

#include "feature/chat/controller/attachment/attachment_view_services.h"
#include "feature/chat/model/attachment_locator.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QUrl playerSourceOf(const QString &address)
{
    const MediaSource source = mediaSourceOf(address.trimmed());
    if (!source.isLocal())
        return QUrl(source.address);
    const AttachmentViewServices &s = AttachmentViewServices::current();
    if (source.path.isEmpty() || !s.isAllowedLocalFile || !s.isAllowedLocalFile(source.path))
        return {};
    return QUrl::fromLocalFile(source.path);
}

core::Future<MediaAddress> mediaUrl(const AttachmentEntry &entry, bool refresh)
{
    if (!isPlayableMedia(entry.item))
        return core::Future<MediaAddress>::ready(MediaAddress{{}, u"StateError"_s});
    const QString locator = mediaPlaybackLocator(entry.source, entry.item);
    const auto toAddress = [](const QString &address) {
        const QUrl url = playerSourceOf(address);
        return url.isEmpty() ? MediaAddress{{}, u"UnsafeLocalFile"_s} : MediaAddress{url, {}};
    };
    if (!isStoredAttachmentLocator(locator))
        return core::Future<MediaAddress>::ready(toAddress(locator));
    const AttachmentViewServices &s = AttachmentViewServices::current();
    if (!s.resolve)
        return core::Future<MediaAddress>::ready(MediaAddress{{}, u"StateError"_s});
    return s.resolve(locator, refresh).then(nullptr, [toAddress](const std::optional<QString> &address) {
        const QString a = address ? address->trimmed() : QString();
        // Private access yields web addresses only.
        if (!a.startsWith(u"https://"_s, Qt::CaseInsensitive) &&
            !a.startsWith(u"http://"_s, Qt::CaseInsensitive))
            return MediaAddress{{}, u"StateError"_s};
        return toAddress(a);
    });
}

void logMediaFailure(const AttachmentEntry &entry, const QString &stage, const QString &errorType)
{
    const AttachmentViewServices &s = AttachmentViewServices::current();
    if (s.logFailure)
        s.logFailure(mediaFailureLine(entry.item, stage, errorType));
}

} // namespace osvara::chat
