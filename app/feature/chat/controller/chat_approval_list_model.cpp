/*
 * Presents pending approvals to QML as rows with an id, a summary and an expired flag. The update
 * method filters the incoming list and hands it to the base class's syncRows, which works on the
 * rows that data() reads.
 */
#include "feature/chat/controller/chat_approval_list_model.h"

#include <QSet>

namespace osvara::chat {

QHash<int, QByteArray> ChatApprovalListModel::roleNames() const
{
    return {{ApprovalIdRole, "approvalId"}, {SummaryRole, "summary"}, {ExpiredRole, "expired"}};
}

QVariant ChatApprovalListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _rows.size())
        return {};
    const PendingApproval &a = _rows.at(index.row());
    switch (role) {
    case ApprovalIdRole:
        return a.id;
    case SummaryRole:
        return a.summary;
    case ExpiredRole:
        return a.expired;
    default:
        return {};
    }
}

void ChatApprovalListModel::update(const QList<PendingApproval> &approvals)
{
    // A cheap test of shared storage, not of content. Keeping the unfiltered list makes it work: a
    // caller's later change detaches from our copy.
    if (approvals.isSharedWith(_approvals))
        return;
    _approvals = approvals;
    QList<PendingApproval> next;
    QSet<QString> seen;
    for (const PendingApproval &a : approvals) {
        // Ids must be unique keys for syncRows: A, empty, B, A becomes A, B.
        if (a.id.isEmpty() || seen.contains(a.id))
            continue;
        seen.insert(a.id);
        next.append(a);
    }
    syncRows(_rows, 0, _rows.size(), next, [](const PendingApproval &a) { return a.id; });
}

} // namespace osvara::chat
