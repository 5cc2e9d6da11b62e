/*
 * Derives an attachment tile's texts and marks from one entry: its source locator and an optional
 * item record. Each value is worked out when read and nothing is cached. The record's text is
 * preferred where there is one; otherwise the source or an empty string stands in. The display
 * name is the common base of the title, the detail line and the icon.
 */
#include "feature/chat/controller/attachment/attachment_entry_value.h"

#include "feature/chat/model/attachment_file_text.h"
#include "feature/chat/model/attachment_locator.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Missing and blank text both come out empty, so callers need one isEmpty() test.
QString entryTrimmedOf(const std::optional<QString> &v)
{
    return v ? v->trimmed() : QString();
}

} // namespace

AttachmentKind::Value AttachmentEntryValue::kind() const
{
    // The order decides when more than one test holds; what matches none is a file.
    if (_entry.isImage())
        return AttachmentKind::Image;
    if (_entry.isVideo())
        return AttachmentKind::Video;
    if (_entry.isAudio())
        return AttachmentKind::Audio;
    return AttachmentKind::File;
}

QString AttachmentEntryValue::fileName() const
{
    return _entry.item ? entryTrimmedOf(_entry.item->fileName) : QString();
}

QString AttachmentEntryValue::displayName() const
{
    const QString name = fileName();
    return name.isEmpty() ? attachment_text::attachmentLabel(_entry.source) : name;
}

bool AttachmentEntryValue::isArchive() const
{
    if (_entry.item && entryTrimmedOf(_entry.item->presentationRole) == u"archive"_s)
        return true;
    QString s = _entry.source.toLower();
    // The query is cut before the suffix test: "a/Photos.ZIP?x=1" becomes "a/photos.zip" and
    // counts as an archive.
    if (const qsizetype q = s.indexOf(u'?'); q >= 0)
        s.truncate(q);
    return s.endsWith(u".zip"_s);
}

QString AttachmentEntryValue::title() const
{
    if (isArchive()) {
        const QString caption = _entry.item ? entryTrimmedOf(_entry.item->caption) : QString();
        return caption.isEmpty() ? u"Download all files"_s : caption;
    }
    return displayName();
}

QString AttachmentEntryValue::detail() const
{
    return attachment_text::fileDetailLine(displayName(), _entry.item ? _entry.item->size : std::nullopt);
}

QString AttachmentEntryValue::mimeType() const
{
    return _entry.item && _entry.item->mimeType ? _entry.item->mimeType->trimmed() : QString();
}

QString AttachmentEntryValue::iconExtension() const
{
    // Drops the first character, so ".pdf" shows as "PDF"; an empty extension stays empty.
    return attachment_text::fileIconExtension(displayName()).mid(1).toUpper();
}

QString AttachmentEntryValue::iconColor() const
{
    return attachment_text::fileIconColor(attachment_text::fileIconExtension(displayName()));
}

QString AttachmentEntryValue::stateLabel() const
{
    return mediaStateLabel(_entry.item);
}

bool AttachmentEntryValue::canPlay() const
{
    return isPlayableMedia(_entry.item);
}

bool AttachmentEntryValue::processingFailed() const
{
    // Only the exact text "failed" counts; a missing status is not a failure.
    return _entry.item && _entry.item->processingStatus && *_entry.item->processingStatus == u"failed"_s;
}

QString AttachmentEntryValue::durationText() const
{
    // Tests whether a duration is present, not its value, so 0 is still formatted.
    if (!_entry.item || !_entry.item->durationMs)
        return {};
    return mediaTime(*_entry.item->durationMs);
}

QString AttachmentEntryValue::posterSource() const
{
    const QString id = _entry.item ? entryTrimmedOf(_entry.item->posterAttachmentId) : QString();
    return id.isEmpty() ? QString() : u"osvara-attachment://"_s + id + u"/poster.webp"_s;
}

QString AttachmentEntryValue::originalSource() const
{
    return originalMediaLocator(_entry.source, _entry.item);
}

bool AttachmentEntryValue::isSvg() const
{
    return isSvgAttachment(_entry.source);
}

} // namespace osvara::chat
