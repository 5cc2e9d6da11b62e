/*
 * Gives the upload phases their printable names and their list.
 */
#include "feature/chat/model/chat_upload_phase.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
const QString &uploadPhaseMember(int index)
{
    // Indexed by the enum's value, so the names must keep the order of Member and grow with it.
    static const QString names[] = {u"preparing"_s, u"uploading"_s, u"finalizing"_s};
    return names[index];
}
} // namespace

QString ChatUploadPhase::toString() const
{
    return u"ChatUploadPhase."_s + uploadPhaseMember(index());
}

QList<ChatUploadPhase> ChatUploadPhase::values()
{
    return {preparing, uploading, finalizing};
}

} // namespace osvara::chat
