#pragma once
// MessageChannel: the channel a message came through.
#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

class MessageChannel {
public:
    enum Member { websocket, whatsapp };

    constexpr MessageChannel(Member member) : _member(member) {}

    constexpr Member member() const { return _member; }
    // The member's position in declaration order.
    constexpr int index() const { return int(_member); }

    // The member whose JSON value equals the text exactly (case and white space count).
    static std::optional<MessageChannel> fromValue(const std::optional<QString> &value);
    // The member's JSON value.
    QString jsonValue() const;
    // "MessageChannel." and the member's name.
    QString toString() const;
    static QList<MessageChannel> values();

    friend constexpr bool operator==(MessageChannel, MessageChannel) = default;

private:
    Member _member;
};

} // namespace osvara::chat
