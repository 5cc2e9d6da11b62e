/*
 * Converts a delivery state to its JSON text and back; writing, parsing and the debug text share
 * one name table, so they cannot drift apart.
 */
#include "feature/chat/model/message_status.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
const QString &messageStatusMember(int index)
{
    // Position is meaning here: cancelled is 3 and picks the fourth text, so a new member needs
    // its text at the same place.
    static const QString names[] = {u"sent"_s, u"delivered"_s, u"failed"_s, u"cancelled"_s};
    return names[index];
}
} // namespace

QString MessageStatus::toString() const
{
    return u"MessageStatus."_s + messageStatusMember(index());
}

QList<MessageStatus> MessageStatus::values()
{
    return {sent, delivered, failed, cancelled};
}

QString MessageStatus::jsonValue() const
{
    return messageStatusMember(index());
}

std::optional<MessageStatus> MessageStatus::fromValue(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    for (const MessageStatus member : values()) {
        if (member.jsonValue() == *value)
            return member;
    }
    return std::nullopt;
}

} // namespace osvara::chat
