#pragma once
// ChatApprovalListModel: the open conversation's pending approvals, updated by id.
#include "feature/chat/controller/keyed_rows_model.h"
#include "feature/chat/runtime/pending_approval.h"

#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class ChatApprovalListModel : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller")
public:
    enum Role { ApprovalIdRole = Qt::UserRole + 1, SummaryRole, ExpiredRole };
    Q_ENUM(Role)

    using KeyedRowsModel::KeyedRowsModel;

    int count() const override { return int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QList<PendingApproval> &rows() const { return _rows; }

    // Follows the next list (the first of equal ids); a list shared with the last one is skipped.
    void update(const QList<PendingApproval> &approvals);

private:
    QList<PendingApproval> _approvals;
    QList<PendingApproval> _rows;
};

} // namespace osvara::chat
