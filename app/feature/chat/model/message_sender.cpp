/*
 * Converts a sender to its JSON text and back through one name table, so whatever jsonValue
 * writes, fromValue reads back as the same member.
 */
#include "feature/chat/model/message_sender.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
const QString &messageSenderMember(int index)
{
    // Must keep the order of the Member enum, whose number is the index: user is 1 and picks
    // "user".
    static const QString names[] = {u"agent"_s, u"user"_s};
    return names[index];
}
} // namespace

QString MessageSender::toString() const
{
    return u"MessageSender."_s + messageSenderMember(index());
}

QList<MessageSender> MessageSender::values()
{
    return {agent, user};
}

QString MessageSender::jsonValue() const
{
    return messageSenderMember(index());
}

std::optional<MessageSender> MessageSender::fromValue(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    for (const MessageSender member : values()) {
        if (member.jsonValue() == *value)
            return member;
    }
    return std::nullopt;
}

} // namespace osvara::chat
