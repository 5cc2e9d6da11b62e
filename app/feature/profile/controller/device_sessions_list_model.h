#pragma once
// DeviceSessionsListModel: the signed-in sessions a devices page lists, matched by session id, so a
// reload or a revocation reaches the view as row changes and the list keeps its position.
#include "feature/profile/model/device_session.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace osvara::profile {

class DeviceSessionsListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the device sessions controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
public:
    enum Role { SessionIdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, DesktopRole, CurrentRole };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(_rows.size()); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : count();
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<DeviceSession> &rows() const { return _rows; }
    // Removals, moves, inserts and changed rows by session id; never a reset.
    void setRows(const QList<DeviceSession> &next);

signals:
    void countChanged();

private:
    QList<DeviceSession> _rows;
};

} // namespace osvara::profile
