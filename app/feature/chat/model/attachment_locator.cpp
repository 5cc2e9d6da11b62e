/*
 * Builds, matches and classifies the texts that point to an attachment. A record with an id gets
 * the canonical form, scheme plus id plus encoded file name; attachmentLocator writes that form
 * and matchAttachmentItem rebuilds it to compare, so the two must stay in step. The image, video
 * and audio tests weigh the record's declared type and the extension of its name. Playback hangs
 * on processingStatus, where a missing status means the attachment is used as it stands.
 */
#include "feature/chat/model/attachment_locator.h"

#include "core/json/json_read.h"
#include "feature/chat/model/chat_model_keys.h"

#include <QSet>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QString presentTrimmed(const std::optional<QString> &v)
{
    // A missing field and a blank one become the same empty text, so callers need only one isEmpty
    // test.
    return v ? v->trimmed() : QString();
}

// UTF-8 of a text, a lone surrogate taken as U+FFFD.
QByteArray wellFormedUtf8(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is copied whole and the index moves past its second half; otherwise that
        // half would be met again and replaced as a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean.append(c);
            clean.append(text[++i]);
        } else if (c.isSurrogate()) {
            clean.append(QChar(QChar::ReplacementCharacter));
        } else {
            clean.append(c);
        }
    }
    return clean.toUtf8();
}

QString lowerTrimmed(const std::optional<QString> &v)
{
    return presentTrimmed(v).toLower();
}

// Lower-cased, trimmed, cut at the first "?" and then at the first "#".
QString cutName(const QString &text)
{
    // Leaves the extension at the very end for the endsWith tests: "Photo.PNG?w=200#top" becomes
    // "photo.png".
    QString t = text.trimmed().toLower();
    if (const qsizetype q = t.indexOf(u'?'); q >= 0)
        t.truncate(q);
    if (const qsizetype h = t.indexOf(u'#'); h >= 0)
        t.truncate(h);
    return t;
}

bool isMedia(const QString &source, const std::optional<ChatAttachmentPayloadDto> &item,
             const QString &kindName, std::initializer_list<const char16_t *> extensions)
{
    if (item) {
        // A stated kind settles the question alone, even against the MIME type: kind "file" with
        // "video/mp4" is no video. The MIME type can only confirm; when it does not match, the
        // name still gets its chance.
        if (const QString kind = lowerTrimmed(item->kind); !kind.isEmpty())
            return kind == kindName;
        if (lowerTrimmed(item->mimeType).startsWith(kindName + u'/'))
            return true;
    }
    const QString name =
        item && !presentTrimmed(item->fileName).isEmpty() ? presentTrimmed(item->fileName) : source.trimmed();
    // Taking the path of the parsed URL drops a query or fragment, so "clip.mp4?t=5" still ends in
    // ".mp4". A name that QUrl rejects leaves an empty path, which matches no extension.
    const QUrl url(name);
    const QString path = url.isValid() ? url.path().toLower() : QString();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const char16_t *ext) { return path.endsWith(u'.' + QString::fromUtf16(ext)); });
}

QString orWord(const std::optional<QString> &v, const QString &word)
{
    const QString t = presentTrimmed(v);
    return t.isEmpty() ? word : t;
}

} // namespace

// Keeps the same characters as JavaScript's encodeURIComponent and writes each other UTF-8 byte as
// "%" and two upper-case hex digits: "é" is the bytes C3 A9 and becomes "%C3%A9". A slash becomes
// "%2F", so a file name stays a single path segment.
QString encodeUriComponent(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = wellFormedUtf8(text);
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Bytes from 0x80 up would be negative where char is signed, and the shift below would
        // then index outside the hex digits.
        const auto b = static_cast<unsigned char>(ch);
        const bool keep = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                          b == '-' || b == '_' || b == '.' || b == '!' || b == '~' || b == '*' || b == '\'' ||
                          b == '(' || b == ')';
        if (keep) {
            out.append(QLatin1Char(char(b)));
        } else {
            out.append(u'%');
            out.append(QLatin1Char(hex[b >> 4]));
            out.append(QLatin1Char(hex[b & 0xF]));
        }
    }
    return out;
}

QString attachmentLocator(const ChatAttachmentPayloadDto &attachment)
{
    const QString id = presentTrimmed(attachment.attachmentId);
    QString fileName = presentTrimmed(attachment.fileName);
    // The id comes first, then the url, the path and the bare file name; with all of them blank
    // the result is empty. Id "7f" with the name "a b.png" gives the scheme followed by
    // "7f/a%20b.png".
    if (!id.isEmpty())
        return keys::attachmentScheme + id + u'/' +
               encodeUriComponent(fileName.isEmpty() ? u"attachment"_s : fileName);
    if (QString url = presentTrimmed(attachment.url); !url.isEmpty())
        return url;
    if (QString path = presentTrimmed(attachment.path); !path.isEmpty())
        return path;
    return fileName;
}

QStringList dedupeAttachmentLocators(const QStringList &locators)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &locator : locators) {
        // Texts are compared exactly after trimming, case included. The first occurrence keeps its
        // place, so the order of the list survives.
        const QString trimmed = locator.trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        out.append(trimmed);
    }
    return out;
}

bool isStoredAttachmentLocator(const QString &locator)
{
    return locator.trimmed().startsWith(keys::attachmentScheme);
}

// Returns a copy of the first item that fits, in list order. Each item is tested in full before
// the next one, so an earlier item that fits by file name wins over a later one that fits by url.
std::optional<ChatAttachmentPayloadDto> matchAttachmentItem(const QString &locator,
                                                            const QList<ChatAttachmentPayloadDto> &items)
{
    const QString wanted = locator.trimmed();
    QString wantedId;
    if (wanted.startsWith(keys::attachmentScheme)) {
        const QUrl url(wanted, QUrl::StrictMode);
        if (url.isValid())
            wantedId = url.host(QUrl::FullyDecoded).trimmed();
    }
    for (const ChatAttachmentPayloadDto &item : items) {
        const QString id = presentTrimmed(item.attachmentId);
        // QUrl lower-cases the host, so the id must be compared without case. This also finds the
        // item when the locator carries another file name.
        if (!wantedId.isEmpty() && wantedId.compare(id, Qt::CaseInsensitive) == 0)
            return item;
        const QString fileName = presentTrimmed(item.fileName);
        // Still lets a locator match by its full text when strict parsing yielded no id.
        const QString canonical =
            id.isEmpty() ? QString()
                         : keys::attachmentScheme + id + u'/' +
                               encodeUriComponent(fileName.isEmpty() ? u"attachment"_s : fileName);
        for (const QString &candidate :
             {canonical, id, presentTrimmed(item.url), presentTrimmed(item.path), fileName}) {
            // Skipping empty candidates keeps a blank locator from matching an item merely because
            // one of its fields is missing.
            if (!candidate.isEmpty() && candidate == wanted)
                return item;
        }
    }
    return std::nullopt;
}

QString canonicalAttachmentLocator(const QString &locator,
                                   const std::optional<ChatAttachmentPayloadDto> &item)
{
    // Only an item with an id replaces the given text; one that has just a url or a path leaves
    // the locator as it is, trimmed.
    if (item && !presentTrimmed(item->attachmentId).isEmpty())
        return attachmentLocator(*item);
    return locator.trimmed();
}

bool isSvgAttachment(const QString &source)
{
    return cutName(source).endsWith(u".svg"_s);
}

// Any one sign is enough here. Unlike isMedia, a kind other than "image" does not rule an image
// out, and an SVG source counts whatever the file name says.
bool isPreviewableImageAttachment(const QString &source, const QString &fileName, const QString &kind,
                                  const QString &mimeType)
{
    if (kind.trimmed().toLower() == u"image"_s)
        return true;
    if (mimeType.trimmed().toLower().startsWith(u"image/"_s))
        return true;
    if (isSvgAttachment(source))
        return true;
    const QString name = cutName(fileName.trimmed().isEmpty() ? source : fileName);
    static const QStringList extensions{u".png"_s, u".jpg"_s,  u".jpeg"_s, u".jfif"_s,
                                        u".gif"_s, u".webp"_s, u".bmp"_s,  u".tiff"_s};
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const QString &e) { return name.endsWith(e); });
}

bool isImageAttachment(const QString &source, const std::optional<ChatAttachmentPayloadDto> &item)
{
    if (!item)
        return isPreviewableImageAttachment(source);
    // Missing fields are passed as empty texts, which the checks skip; a missing file name makes
    // the source stand in for it.
    return isPreviewableImageAttachment(source, presentTrimmed(item->fileName), presentTrimmed(item->kind),
                                        presentTrimmed(item->mimeType));
}

bool isVideoAttachment(const QString &source, const std::optional<ChatAttachmentPayloadDto> &item)
{
    return isMedia(source, item, u"video"_s, {u"mp4", u"mov", u"webm", u"mkv"});
}

bool isAudioAttachment(const QString &source, const std::optional<ChatAttachmentPayloadDto> &item)
{
    return isMedia(source, item, u"audio"_s, {u"mp3", u"wav", u"m4a", u"aac", u"ogg", u"flac", u"opus"});
}

bool isPlayableMedia(const std::optional<ChatAttachmentPayloadDto> &attachment)
{
    return !attachment || isPlayableMedia(*attachment);
}

bool isPlayableMedia(const ChatAttachmentPayloadDto &attachment)
{
    // Once there is a status, both the exact word "ready" and a playback id are required; "ready"
    // alone is not playable.
    if (!attachment.processingStatus)
        return true;
    return *attachment.processingStatus == u"ready"_s &&
           !presentTrimmed(attachment.playbackAttachmentId).isEmpty();
}

QString mediaPlaybackLocator(const ChatAttachmentPayloadDto &attachment)
{
    // The id sits in the host position and alone identifies the attachment; "playback" merely
    // fills the place of the file name.
    if (const QString id = presentTrimmed(attachment.playbackAttachmentId); !id.isEmpty())
        return keys::attachmentScheme + id + u"/playback"_s;
    return attachmentLocator(attachment);
}

QString originalMediaLocator(const ChatAttachmentPayloadDto &attachment)
{
    if (const QString id = presentTrimmed(attachment.originalAttachmentId); !id.isEmpty())
        return keys::attachmentScheme + id + u"/original"_s;
    return attachmentLocator(attachment);
}

// Falls back to the caller's source instead of building a locator from the record, so it also
// serves when there is no record.
QString mediaPlaybackLocator(const QString &source, const std::optional<ChatAttachmentPayloadDto> &attachment)
{
    if (attachment) {
        if (const QString id = presentTrimmed(attachment->playbackAttachmentId); !id.isEmpty())
            return keys::attachmentScheme + id + u"/playback"_s;
    }
    return source.trimmed();
}

QString originalMediaLocator(const QString &source, const std::optional<ChatAttachmentPayloadDto> &attachment)
{
    if (attachment) {
        if (const QString id = presentTrimmed(attachment->originalAttachmentId); !id.isEmpty())
            return keys::attachmentScheme + id + u"/original"_s;
    }
    return source.trimmed();
}

QString mediaStateLabel(const std::optional<ChatAttachmentPayloadDto> &attachment)
{
    if (!attachment || !attachment->processingStatus)
        return {};
    const QString &status = *attachment->processingStatus;
    if (status == u"pending"_s)
        return u"Media queued"_s;
    if (status == u"processing"_s)
        return u"Media processing"_s;
    if (status == u"failed"_s)
        return u"Media processing failed"_s;
    // Reached with "ready" only when the playback id is blank. Playable media and unknown statuses
    // both end with the empty label.
    if (status == u"ready"_s && !isPlayableMedia(*attachment))
        return u"Playback unavailable"_s;
    return {};
}

QString mediaTime(qint64 milliseconds)
{
    // Whole seconds, rounded down and held between 0 and 100,000: 65,900 ms gives 65 and "1:05", a
    // negative time gives "0:00", and the cap reads "1666:40". Minutes are not folded into hours,
    // so one hour is "60:00".
    const qint64 seconds = std::clamp<qint64>(milliseconds / 1000, 0, 100'000);
    return QString::number(seconds / 60) + u':' + QString::number(seconds % 60).rightJustified(2, u'0');
}

QString mediaFailureLine(const std::optional<ChatAttachmentPayloadDto> &attachment, const QString &stage,
                         const QString &errorType)
{
    // Reads one optional field through a member pointer and puts the given word where the record,
    // the field or its text is missing, so these keys are never left without a value in the line.
    const auto field = [&](std::optional<QString> ChatAttachmentPayloadDto::*member, const QString &word) {
        return attachment ? orWord((*attachment).*member, word) : word;
    };
    return u"Media playback failure stage="_s + stage + u" kind="_s +
           field(&ChatAttachmentPayloadDto::kind, u"unknown"_s) + u" attachmentId="_s +
           field(&ChatAttachmentPayloadDto::attachmentId, u"legacy"_s) + u" status="_s +
           field(&ChatAttachmentPayloadDto::processingStatus, u"legacy"_s) + u" container="_s +
           field(&ChatAttachmentPayloadDto::container, u"unknown"_s) + u" videoCodec="_s +
           field(&ChatAttachmentPayloadDto::videoCodec, u"none"_s) + u" audioCodec="_s +
           field(&ChatAttachmentPayloadDto::audioCodec, u"none"_s) + u" errorType="_s + errorType;
}

} // namespace osvara::chat
