/*
 * Serves session rows to a view and changes them step by step instead of resetting the model, so
 * the view learns which rows went, came, moved or changed. setRows first removes the ids that are
 * no longer wanted, then walks the new list and settles one position at a time.
 */
#include "feature/profile/controller/device_sessions_list_model.h"

#include <QSet>

namespace osvara::profile {

QVariant DeviceSessionsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const DeviceSession &s = _rows.at(index.row());
    switch (role) {
    case SessionIdRole:
        return s.sessionId;
    case TitleRole:
        return s.title();
    case SubtitleRole:
        return s.subtitle();
    case DesktopRole:
        return s.isDesktop();
    case CurrentRole:
        return s.current;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceSessionsListModel::roleNames() const
{
    return {{SessionIdRole, "sessionId"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {DesktopRole, "desktop"},
            {CurrentRole, "current"}};
}

void DeviceSessionsListModel::setRows(const QList<DeviceSession> &next)
{
    const int before = count();
    QSet<QString> wanted;
    for (const DeviceSession &s : next)
        wanted.insert(s.sessionId);
    // Going backwards keeps the indexes still to be visited valid after a removal.
    for (int i = count() - 1; i >= 0; --i) {
        if (!wanted.contains(_rows.at(i).sessionId)) {
            beginRemoveRows({}, i, i);
            _rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < next.size(); ++i) {
        int at = -1;
        // Rows before i are already settled, so the search starts at i. Going from A, B, C to C,
        // A, the first pass drops B, then C is found at 1 and moved to 0.
        for (int j = i; j < count(); ++j) {
            if (_rows.at(j).sessionId == next.at(i).sessionId) {
                at = j;
                break;
            }
        }
        if (at < 0) {
            beginInsertRows({}, i, i);
            _rows.insert(i, next.at(i));
            endInsertRows();
            continue;
        }
        if (at != i) {
            // Moves only go up the list, so the destination is simply i, the row to insert before.
            beginMoveRows({}, at, at, {}, i);
            _rows.move(at, i);
            endMoveRows();
        }
        // A kept session with new details is updated in place and reported as changed data.
        if (!(_rows.at(i) == next.at(i))) {
            _rows[i] = next.at(i);
            emit dataChanged(index(i), index(i));
        }
    }
    // Compared with the count at the start, so equal numbers of removals and insertions do not
    // signal.
    if (count() != before)
        emit countChanged();
}

} // namespace osvara::profile
