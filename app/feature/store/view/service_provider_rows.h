#pragma once
// ServiceProviderRows: the connections' rows as a list model, updated by provider id so that
// delegates keep their state.
#include "feature/store/model/service_provider_row.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace osvara::store {

class ServiceProviderRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
public:
    enum Role {
        ProviderIdRole = Qt::UserRole + 1,
        NameRole,
        InitialRole,
        LogoUrlRole,
        SubtitleRole,
        NeedsAttentionRole,
        ActionRole, // "soon", "padlock", "none", "manage" or "connect"
        ActionLabelRole,
        ActionAccessibleNameRole,
        ActionEnabledRole,
        ActionBusyRole,
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_rows.size()); }

    // Rows of the same id change in place; others are removed or inserted.
    void setRows(const QList<ServiceProviderRow> &rows);

signals:
    void countChanged();

private:
    QList<ServiceProviderRow> _rows;
};

} // namespace osvara::store
