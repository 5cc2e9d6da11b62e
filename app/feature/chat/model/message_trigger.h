#pragma once
// MessageTrigger: what produced a row: the assistant or a user's message.
#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

class MessageTrigger {
public:
    enum Member { agentResponse, userMessage };

    constexpr MessageTrigger(Member member) : _member(member) {}

    constexpr Member member() const { return _member; }
    // The member's position in declaration order.
    constexpr int index() const { return int(_member); }

    // Nothing for an absent or blank text; otherwise trimmed and lower-cased, "agentresponse" or
    // "agent_response", "usermessage" or "user_message"; anything else gives nothing.
    static std::optional<MessageTrigger> fromValue(const std::optional<QString> &value);
    // The member's JSON value.
    QString jsonValue() const;
    // "MessageTrigger." and the member's name.
    QString toString() const;
    static QList<MessageTrigger> values();

    friend constexpr bool operator==(MessageTrigger, MessageTrigger) = default;

private:
    Member _member;
};

} // namespace osvara::chat
