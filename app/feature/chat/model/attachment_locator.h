#pragma once
// Attachment locators: the texts that name the attachments of a message. A stored attachment is
// "osvara-attachment://" + id + "/" + percent-encoded file name; one without an id is named by its
// url, its path or its file name.
#include "feature/chat/model/chat_attachment_payload_dto.h"

#include <QString>
#include <QStringList>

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

// A media attachment is playable without a processing status, or when it is "ready" and has a
// playback id.
bool isPlayableMedia(const ChatAttachmentPayloadDto &attachment);

// What the player resolves: the playback version's locator, or the attachment's own locator.
QString mediaPlaybackLocator(const ChatAttachmentPayloadDto &attachment);

// What download and share use for media: the original's locator, or the attachment's own.
QString originalMediaLocator(const ChatAttachmentPayloadDto &attachment);

} // namespace osvara::chat
