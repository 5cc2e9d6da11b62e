/*
 * Serves the stored rows to QML by role and hands each new list to the shared row sync, which
 * works on the stored list in place.
 */
#include "feature/chat/controller/composer_mini_app/mini_app_row_model.h"

namespace osvara::chat {

QVariant MiniAppRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const MiniAppRow &r = _rows.at(index.row());
    switch (role) {
    case PackIdRole:
        return r.packId;
    case NameRole:
        return r.name;
    case SubtitleRole:
        return r.subtitle;
    case LogoUrlRole:
        return r.logoUrl;
    case ActionRole:
        return int(r.action);
    case BusyRole:
        return r.busy;
    case HighlightedRole:
        return r.highlighted;
    default:
        return {};
    }
}

QHash<int, QByteArray> MiniAppRowModel::roleNames() const
{
    // Delegates bind to these names as text, so a renamed role breaks them only at run time.
    return {{PackIdRole, "packId"},          {NameRole, "name"},     {SubtitleRole, "subtitle"},
            {LogoUrlRole, "logoUrl"},        {ActionRole, "action"}, {BusyRole, "busy"},
            {HighlightedRole, "highlighted"}};
}

void MiniAppRowModel::setRows(const QList<MiniAppRow> &rows)
{
    // The pack id is the row's key, so a changed highlight or busy flag leaves the row's identity
    // alone.
    syncRows(_rows, 0, _rows.size(), rows, [](const MiniAppRow &r) { return r.packId; });
}

} // namespace osvara::chat
