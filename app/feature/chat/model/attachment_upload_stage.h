#pragma once
// AttachmentUploadStage: the stage of a composer attachment.
#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

class AttachmentUploadStage {
public:
    enum Member { preparing, uploading, finalizing, ready, failed };

    constexpr AttachmentUploadStage(Member member) : _member(member) {}

    constexpr Member member() const { return _member; }
    // The member's position in declaration order.
    constexpr int index() const { return int(_member); }
    // "AttachmentUploadStage." and the member's name.
    QString toString() const;
    static QList<AttachmentUploadStage> values();

    friend constexpr bool operator==(AttachmentUploadStage, AttachmentUploadStage) = default;

private:
    Member _member;
};

} // namespace osvara::chat
