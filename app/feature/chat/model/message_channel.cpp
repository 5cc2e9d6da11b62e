/*
 * Maps the message channels to their JSON texts and back. One table serves both directions:
 * fromValue compares the text with each member's jsonValue, and an unknown text gives none.
 */
#include "feature/chat/model/message_channel.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
const QString &messageChannelMember(int index)
{
    // Must follow the order of the Member enum, as the index is used unchecked. A new member needs
    // an entry here and in values().
    static const QString names[] = {u"websocket"_s, u"whatsapp"_s};
    return names[index];
}
} // namespace

QString MessageChannel::toString() const
{
    return u"MessageChannel."_s + messageChannelMember(index());
}

QList<MessageChannel> MessageChannel::values()
{
    return {websocket, whatsapp};
}

QString MessageChannel::jsonValue() const
{
    return messageChannelMember(index());
}

std::optional<MessageChannel> MessageChannel::fromValue(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    for (const MessageChannel member : values()) {
        if (member.jsonValue() == *value)
            return member;
    }
    return std::nullopt;
}

} // namespace osvara::chat
