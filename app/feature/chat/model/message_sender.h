#pragma once
// MessageSender: who speaks: the assistant side (assistant, tools, system events) or the user.
#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

class MessageSender {
public:
    enum Member { agent, user };

    constexpr MessageSender(Member member) : _member(member) {}

    constexpr Member member() const { return _member; }
    // The member's position in declaration order.
    constexpr int index() const { return int(_member); }

    // The member whose JSON value equals the text exactly (case and white space count).
    static std::optional<MessageSender> fromValue(const std::optional<QString> &value);
    // The member's JSON value.
    QString jsonValue() const;
    // "MessageSender." and the member's name.
    QString toString() const;
    static QList<MessageSender> values();

    friend constexpr bool operator==(MessageSender, MessageSender) = default;

private:
    Member _member;
};

} // namespace osvara::chat
