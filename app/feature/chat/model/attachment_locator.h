#pragma once
// Attachment locators: the texts that name the attachments of a message. A stored attachment is
// "osvara-attachment://" + id + "/" + percent-encoded file name; one without an id is named by its
// url, its path or its file name.
#include "feature/chat/model/chat_attachment_payload_dto.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::chat {

// The locator of a record; empty when the record names nothing.
QString attachmentLocator(const ChatAttachmentPayloadDto &attachment);

// Trimmed, blanks dropped, each locator kept the first time it occurs (exact comparison).
QStringList dedupeAttachmentLocators(const QStringList &locators);

// URI-component percent-encoding: letters, digits and - _ . ! ~ * ' ( ) stay, everything else is
// "%XX" per UTF-8 byte (upper-case hex). A lone surrogate is encoded as U+FFFD.
QString encodeUriComponent(const QString &text);

// Whether a stored locator (the private scheme) names the attachment.
bool isStoredAttachmentLocator(const QString &locator);

// The item a message's locator stands for: the first whose id is the locator's host, else the first
// one of whose locator, id, url, path or file name equals the trimmed locator.
std::optional<ChatAttachmentPayloadDto> matchAttachmentItem(const QString &locator,
                                                            const QList<ChatAttachmentPayloadDto> &items);
// The stored form when the item has an id ("osvara-attachment://id/name"), else the trimmed locator.
QString canonicalAttachmentLocator(const QString &locator,
                                   const std::optional<ChatAttachmentPayloadDto> &item);

// The source, lower-cased and cut at "?" and then "#", ends in ".svg".
bool isSvgAttachment(const QString &source);
// A kind "image", an "image/" type, an SVG source or a picture extension of the name (else the source).
bool isPreviewableImageAttachment(const QString &source, const QString &fileName = {},
                                  const QString &kind = {}, const QString &mimeType = {});
// A given kind decides alone; else the MIME type, else the extension of the name's (or source's) path.
bool isVideoAttachment(const QString &source, const std::optional<ChatAttachmentPayloadDto> &item);
bool isAudioAttachment(const QString &source, const std::optional<ChatAttachmentPayloadDto> &item);
bool isImageAttachment(const QString &source, const std::optional<ChatAttachmentPayloadDto> &item);

// A media attachment is playable without a processing status, or when it is "ready" and has a
// playback id.
bool isPlayableMedia(const ChatAttachmentPayloadDto &attachment);

// Without a record an attachment is playable.
bool isPlayableMedia(const std::optional<ChatAttachmentPayloadDto> &attachment);

// What the player resolves: the playback version's locator, or the attachment's own locator.
QString mediaPlaybackLocator(const ChatAttachmentPayloadDto &attachment);
// The same for an attachment shown from a source: the playback version's locator, or the source.
QString mediaPlaybackLocator(const QString &source,
                             const std::optional<ChatAttachmentPayloadDto> &attachment);

// What download and share use for media: the original's locator, or the attachment's own.
QString originalMediaLocator(const ChatAttachmentPayloadDto &attachment);
QString originalMediaLocator(const QString &source,
                             const std::optional<ChatAttachmentPayloadDto> &attachment);

// What a media attachment that cannot play says: "Media queued", "Media processing", "Media
// processing failed", "Playback unavailable" (ready without a playback version), else nothing.
QString mediaStateLabel(const std::optional<ChatAttachmentPayloadDto> &attachment);
// Whole seconds as m:ss, minutes unpadded and never split into hours; clamped to 0..100000 s.
QString mediaTime(qint64 milliseconds);
// The one debug line of a playback failure at a stage ("initialize", "refresh", "play", ...).
QString mediaFailureLine(const std::optional<ChatAttachmentPayloadDto> &attachment, const QString &stage,
                         const QString &errorType);

} // namespace osvara::chat
