#include "feature/chat/model/attachment_locator.h"

#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/model/json_read.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QString presentTrimmed(const std::optional<QString> &v)
{
    return v ? v->trimmed() : QString();
}

// UTF-8 of a text, a lone surrogate taken as U+FFFD.
QByteArray wellFormedUtf8(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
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

} // namespace

QString encodeUriComponent(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = wellFormedUtf8(text);
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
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
    const QString fileName = presentTrimmed(attachment.fileName);
    if (!id.isEmpty())
        return keys::attachmentScheme + id + u'/' +
               encodeUriComponent(fileName.isEmpty() ? u"attachment"_s : fileName);
    if (const QString url = presentTrimmed(attachment.url); !url.isEmpty())
        return url;
    if (const QString path = presentTrimmed(attachment.path); !path.isEmpty())
        return path;
    return fileName;
}

QStringList dedupeAttachmentLocators(const QStringList &locators)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &locator : locators) {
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

bool isPlayableMedia(const ChatAttachmentPayloadDto &attachment)
{
    if (!attachment.processingStatus)
        return true;
    return *attachment.processingStatus == u"ready"_s &&
           !presentTrimmed(attachment.playbackAttachmentId).isEmpty();
}

QString mediaPlaybackLocator(const ChatAttachmentPayloadDto &attachment)
{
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

} // namespace osvara::chat
