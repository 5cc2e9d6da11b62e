#pragma once
// MessageType: what kind of row a chat message is.
#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

class MessageType {
public:
    enum Member { text, thinking, notify, compaction, image, video, audio, file };

    constexpr MessageType(Member member) : _member(member) {}

    constexpr Member member() const { return _member; }
    // The member's position in declaration order.
    constexpr int index() const { return int(_member); }
    // True for the members that carry what the user reads or opens: text and media.
    constexpr bool isContent() const
    {
        return _member == text || _member == image || _member == video || _member == audio || _member == file;
    }

    // The member whose JSON value equals the text exactly (case and white space count).
    static std::optional<MessageType> fromValue(const std::optional<QString> &value);
    // The member's JSON value.
    QString jsonValue() const;
    // "MessageType." and the member's name.
    QString toString() const;
    static QList<MessageType> values();

    friend constexpr bool operator==(MessageType, MessageType) = default;

private:
    Member _member;
};

} // namespace osvara::chat
