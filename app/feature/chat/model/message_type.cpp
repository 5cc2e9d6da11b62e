/*
 * Converts a message type to its JSON text and back, with parsing done by comparing the text with
 * each listed member's own JSON value.
 */
#include "feature/chat/model/message_type.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
const QString &memberName(int index)
{
    // Follows the Member order: compaction is 3, image 4.
    static const QString names[] = {u"text"_s,  u"thinking"_s, u"notify"_s, u"compaction"_s,
                                    u"image"_s, u"video"_s,    u"audio"_s,  u"file"_s};
    return names[index];
}
} // namespace

QString MessageType::toString() const
{
    return u"MessageType."_s + memberName(index());
}

QList<MessageType> MessageType::values()
{
    // fromValue searches just this list, so a member left out here would still be written but
    // never read back.
    return {text, thinking, notify, compaction, image, video, audio, file};
}

QString MessageType::jsonValue() const
{
    return memberName(index());
}

std::optional<MessageType> MessageType::fromValue(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    for (const MessageType member : values()) {
        if (member.jsonValue() == *value)
            return member;
    }
    return std::nullopt;
}

} // namespace osvara::chat
