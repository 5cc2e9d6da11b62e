#pragma once
// MiniAppRowModel: agents as the picker and the quick actions list them, in order, updated by id
// so that rows keep their delegates while the catalog refreshes.
#include "feature/chat/controller/keyed_rows_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

// A row's one button: add the agent, enable it first, or open its page.
namespace MiniAppRowAction {
Q_NAMESPACE
QML_ELEMENT
enum Value { Add, Enable, View };
Q_ENUM_NS(Value)
} // namespace MiniAppRowAction

struct MiniAppRow {
    QString packId;
    QString name;
    QString subtitle;
    QString logoUrl;
    MiniAppRowAction::Value action = MiniAppRowAction::View;
    bool busy = false;
    bool highlighted = false;
    bool operator==(const MiniAppRow &) const = default;
};

class MiniAppRowModel : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the mention controller")
public:
    enum Role {
        PackIdRole = Qt::UserRole + 1,
        NameRole,
        SubtitleRole,
        LogoUrlRole,
        ActionRole,
        BusyRole,
        HighlightedRole
    };

    using KeyedRowsModel::KeyedRowsModel;

    int count() const override { return int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<MiniAppRow> &rows);
    const QList<MiniAppRow> &rows() const { return _rows; }

private:
    QList<MiniAppRow> _rows;
};

} // namespace osvara::chat
