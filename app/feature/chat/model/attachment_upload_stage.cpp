/*
 * Gives an upload stage its text form and lists the stages; the name table is indexed by the enum
 * value and must keep its order, so index 2 yields "AttachmentUploadStage.finalizing".
 */
#include "feature/chat/model/attachment_upload_stage.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
const QString &uploadStageMember(int index)
{
    static const QString names[] = {u"preparing"_s, u"uploading"_s, u"finalizing"_s, u"ready"_s, u"failed"_s};
    return names[index];
}
} // namespace

QString AttachmentUploadStage::toString() const
{
    return u"AttachmentUploadStage."_s + uploadStageMember(index());
}

QList<AttachmentUploadStage> AttachmentUploadStage::values()
{
    return {preparing, uploading, finalizing, ready, failed};
}

} // namespace osvara::chat
