#pragma once
// NamedRowsModel: a list of rows with an id and named values, updated by id (rows are moved,
// inserted, removed and changed in place, never reset) so that delegates keep their state.
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace osvara::shared {

struct NamedRow {
    QString id;
    QVariantHash values;
    bool operator==(const NamedRow &) const = default;
};

class NamedRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)
public:
    // The role names every row carries, besides "rowId".
    NamedRowsModel(QStringList roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<NamedRow> &rows() const { return _rows; }
    void setRows(const QList<NamedRow> &rows);

signals:
    void countChanged();

private:
    QStringList _roles;
    QList<NamedRow> _rows;
};

} // namespace osvara::shared
