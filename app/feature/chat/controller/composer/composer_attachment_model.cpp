/*
 * Shows the pending attachments to QML as rows of roles. setRows brings _rows in line with a new
 * list, and data answers from the row at the index; states such as failed, retryable and ready are
 * not stored but worked out from the attachment on each read.
 */
#include "feature/chat/controller/composer/composer_attachment_model.h"

#include "feature/chat/controller/composer/composer_rules.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QVariant ComposerAttachmentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const PendingComposerAttachment &a = _rows.at(index.row());
    switch (role) {
    case PathRole:
        return a.file.path;
    case NameRole:
        return a.file.name;
    case IsImageRole:
        return composer_rules::looksLikeImage(a.file.path);
    case UploadingRole:
        return a.isUploading;
    case ProgressRole:
        return a.uploadProgress;
    case StageRole:
        switch (a.uploadStage.member()) {
        case AttachmentUploadStage::preparing:
            return int(ChipStage::Preparing);
        case AttachmentUploadStage::uploading:
            return int(ChipStage::Uploading);
        case AttachmentUploadStage::finalizing:
            return int(ChipStage::Finalizing);
        case AttachmentUploadStage::ready:
            return int(ChipStage::Ready);
        case AttachmentUploadStage::failed:
            return int(ChipStage::Failed);
        }
        // Reached by a stage that none of the cases names, so the role still gives a valid
        // ChipStage.
        return int(ChipStage::Preparing);
    case StatusRole:
        return composer_rules::attachmentStatus(a);
    case FailedRole:
        return a.error.has_value();
    case RetryableRole:
        return a.error.has_value() && a.retryable;
    // Both tests are needed: a failed upload is no longer uploading either.
    case ReadyRole:
        return !a.isUploading && !a.error;
    default:
        return {};
    }
}

QHash<int, QByteArray> ComposerAttachmentModel::roleNames() const
{
    return {{PathRole, "path"},           {NameRole, "name"},         {IsImageRole, "isImage"},
            {UploadingRole, "uploading"}, {ProgressRole, "progress"}, {StageRole, "stage"},
            {StatusRole, "status"},       {FailedRole, "failed"},     {RetryableRole, "retryable"},
            {ReadyRole, "ready"}};
}

void ComposerAttachmentModel::setRows(const QList<PendingComposerAttachment> &rows)
{
    // The path is the key, so it must be unique within rows. ComposerAttachments keeps to this by
    // refusing a path that is already pending.
    syncRows(_rows, 0, _rows.size(), rows, [](const PendingComposerAttachment &a) { return a.file.path; });
}

} // namespace osvara::chat
