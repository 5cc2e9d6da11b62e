/*
 * Turns an attachment into an address a player can open. mediaUrl picks the locator for playback,
 * asks the resolver for a web address when the attachment is stored, and otherwise uses the
 * locator directly. Both paths end in sourceUnder, which applies the local-file check. Failures
 * come back as an error name beside an empty URL.
 */
#include "feature/chat/controller/attachment/media_access.h"

#include "feature/chat/controller/attachment/attachment_view_services.h"
#include "feature/chat/model/attachment_locator.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QUrl sourceUnder(const std::function<bool(const QString &)> &isAllowedLocalFile, const QString &address)
{
    // Trimmed before it is classified, so surrounding spaces cannot change which kind of source it
    // is.
    const MediaSource source = mediaSourceOf(address.trimmed());
    if (!source.isLocal())
        return QUrl(source.address);
    // Without a predicate every local file is refused, so the rule must be supplied for local
    // playback to work.
    if (source.path.isEmpty() || !isAllowedLocalFile || !isAllowedLocalFile(source.path))
        return {};
    return QUrl::fromLocalFile(source.path);
}

} // namespace

QUrl playerSourceOf(const AttachmentViewServices &s, const QString &address)
{
    return sourceUnder(s.isAllowedLocalFile, address);
}

core::Future<MediaAddress> mediaUrl(const AttachmentViewServices &s, const AttachmentEntry &entry,
                                    bool refresh)
{
    if (!isPlayableMedia(entry.item))
        return core::Future<MediaAddress>::ready(MediaAddress{{}, u"StateError"_s});
    const QString locator = mediaPlaybackLocator(entry.source, entry.item);
    // Captures a copy of the predicate rather than the services, since the resolver may finish
    // after the caller's reference has gone.
    const auto toAddress = [isAllowed = s.isAllowedLocalFile](const QString &address) {
        const QUrl url = sourceUnder(isAllowed, address);
        return url.isEmpty() ? MediaAddress{{}, u"UnsafeLocalFile"_s} : MediaAddress{url, {}};
    };
    if (!isStoredAttachmentLocator(locator))
        return core::Future<MediaAddress>::ready(toAddress(locator));
    if (!s.resolve)
        return core::Future<MediaAddress>::ready(MediaAddress{{}, u"StateError"_s});
    return s.resolve(locator, refresh).then(nullptr, [toAddress](const std::optional<QString> &address) {
        // A missing address becomes an empty string, fails both prefix tests and ends as
        // StateError.
        const QString a = address ? address->trimmed() : QString();
        // Private access yields web addresses only.
        if (!a.startsWith(u"https://"_s, Qt::CaseInsensitive) &&
            !a.startsWith(u"http://"_s, Qt::CaseInsensitive))
            return MediaAddress{{}, u"StateError"_s};
        return toAddress(a);
    });
}

void logMediaFailure(const AttachmentViewServices &s, const AttachmentEntry &entry, const QString &stage,
                     const QString &errorType)
{
    if (s.logFailure)
        s.logFailure(mediaFailureLine(entry.item, stage, errorType));
}

} // namespace osvara::chat
