#pragma once
// ChatUploadPhase: the phase the upload pipeline reports.
#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

class ChatUploadPhase {
public:
    enum Member { preparing, uploading, finalizing };

    constexpr ChatUploadPhase(Member member) : _member(member) {}

    constexpr Member member() const { return _member; }
    // The member's position in declaration order.
    constexpr int index() const { return int(_member); }
    // "ChatUploadPhase." and the member's name.
    QString toString() const;
    static QList<ChatUploadPhase> values();

    friend constexpr bool operator==(ChatUploadPhase, ChatUploadPhase) = default;

private:
    Member _member;
};

} // namespace osvara::chat
