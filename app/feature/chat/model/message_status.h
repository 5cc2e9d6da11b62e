#pragma once
// MessageStatus: the delivery state of a row.
#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

class MessageStatus {
public:
    enum Member { sent, delivered, failed, cancelled };

    constexpr MessageStatus(Member member) : _member(member) {}

    constexpr Member member() const { return _member; }
    // The member's position in declaration order.
    constexpr int index() const { return int(_member); }

    // The member whose JSON value equals the text exactly (case and white space count).
    static std::optional<MessageStatus> fromValue(const std::optional<QString> &value);
    // The member's JSON value.
    QString jsonValue() const;
    // "MessageStatus." and the member's name.
    QString toString() const;
    static QList<MessageStatus> values();

    friend constexpr bool operator==(MessageStatus, MessageStatus) = default;

private:
    Member _member;
};

} // namespace osvara::chat
