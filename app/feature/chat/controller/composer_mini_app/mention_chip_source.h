#pragma once
// MentionChipSource: what a text field's agent chips read of the controller behind the field: the
// agent a token character stands for and the text as it is sent.
#include <QObject>
#include <QString>

namespace osvara::chat {

class MentionChipSource {
public:
    virtual ~MentionChipSource() = default;
    // The agent's name and logo for a token character; empty for a character that is no token.
    virtual QString mentionName(int codePoint) const = 0;
    virtual QString mentionLogo(int codePoint) const = 0;
    // A slice of the text with every token as "@" and the agent id.
    virtual QString plainTextOf(const QString &raw) const = 0;
};

} // namespace osvara::chat

Q_DECLARE_INTERFACE(osvara::chat::MentionChipSource, "osvara.chat.MentionChipSource")
