#pragma once
// ComposerAttachmentModel: the composer's pending attachments as chips, in list order, updated by
// path so that a chip keeps its delegate while its upload moves on.
#include "feature/chat/controller/keyed_rows_model.h"
#include "feature/chat/model/pending_composer_attachment.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

// Where a chip's upload stands (the "stage" role).
namespace ChipStage {
Q_NAMESPACE
QML_ELEMENT
enum Value { Preparing, Uploading, Finalizing, Ready, Failed };
Q_ENUM_NS(Value)
} // namespace ChipStage

class ComposerAttachmentModel : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the composer controller")
public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        NameRole,
        IsImageRole,
        UploadingRole,
        ProgressRole,
        StageRole,
        StatusRole,
        FailedRole,
        RetryableRole,
        ReadyRole,
    };

    using KeyedRowsModel::KeyedRowsModel;

    int count() const override { return int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<PendingComposerAttachment> &rows);
    const QList<PendingComposerAttachment> &rows() const { return _rows; }

private:
    QList<PendingComposerAttachment> _rows;
};

} // namespace osvara::chat
