/*
 * Writes a trigger as one fixed camel-case text but reads it more loosely, accepting two spellings
 * of each member in any letter case.
 */
#include "feature/chat/model/message_trigger.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
const QString &messageTriggerMember(int index)
{
    // Indexed by the enum's number, so the order must match Member.
    static const QString names[] = {u"agentResponse"_s, u"userMessage"_s};
    return names[index];
}
} // namespace

QString MessageTrigger::toString() const
{
    return u"MessageTrigger."_s + messageTriggerMember(index());
}

QList<MessageTrigger> MessageTrigger::values()
{
    return {agentResponse, userMessage};
}

QString MessageTrigger::jsonValue() const
{
    return messageTriggerMember(index());
}

std::optional<MessageTrigger> MessageTrigger::fromValue(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString key = value->trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    // The key is already lower-cased, so these literals must be too: jsonValue's "agentResponse"
    // arrives as "agentresponse" and matches.
    if (key == u"agentresponse"_s || key == u"agent_response"_s)
        return agentResponse;
    if (key == u"usermessage"_s || key == u"user_message"_s)
        return userMessage;
    return std::nullopt;
}

} // namespace osvara::chat
