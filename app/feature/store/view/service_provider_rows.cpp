/*
 * Serves provider rows to QML by role name and brings the model to a new list through single
 * remove, insert, move and change steps instead of a reset. rowCount and data read _rows directly,
 * so setRows must make each structural change between its begin and end call. Rows are matched by
 * providerId, which has to be unique within a list.
 */
#include "feature/store/view/service_provider_rows.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

// The switch has no default, so a compiler can warn when an Action is added without a name; such a
// value would come out as "none".
QString actionName(ServiceProviderRow::Action action)
{
    switch (action) {
    case ServiceProviderRow::Action::soon:
        return u"soon"_s;
    case ServiceProviderRow::Action::padlock:
        return u"padlock"_s;
    case ServiceProviderRow::Action::manage:
        return u"manage"_s;
    case ServiceProviderRow::Action::connect:
        return u"connect"_s;
    case ServiceProviderRow::Action::none:
        break;
    }
    return u"none"_s;
}

// Decides whether setRows writes a kept row at all: a field left out here could change without the
// stored row or its delegate being updated.
bool same(const ServiceProviderRow &a, const ServiceProviderRow &b)
{
    return a.providerId == b.providerId && a.name == b.name && a.initial == b.initial &&
           a.logoUrl == b.logoUrl && a.subtitle == b.subtitle && a.needsAttention == b.needsAttention &&
           a.action == b.action && a.actionLabel == b.actionLabel &&
           a.actionAccessibleName == b.actionAccessibleName && a.actionEnabled == b.actionEnabled &&
           a.actionBusy == b.actionBusy;
}

} // namespace

int ServiceProviderRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ServiceProviderRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _rows.size())
        return {};
    const ServiceProviderRow &r = _rows.at(index.row());
    switch (role) {
    case ProviderIdRole:
        return r.providerId;
    case NameRole:
        return r.name;
    case InitialRole:
        return r.initial;
    case LogoUrlRole:
        return r.logoUrl;
    case SubtitleRole:
        return r.subtitle;
    case NeedsAttentionRole:
        return r.needsAttention;
    case ActionRole:
        return actionName(r.action);
    case ActionLabelRole:
        return r.actionLabel;
    case ActionAccessibleNameRole:
        return r.actionAccessibleName;
    case ActionEnabledRole:
        return r.actionEnabled;
    case ActionBusyRole:
        return r.actionBusy;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServiceProviderRows::roleNames() const
{
    return {{ProviderIdRole, "providerId"},
            {NameRole, "name"},
            {InitialRole, "initial"},
            {LogoUrlRole, "logoUrl"},
            {SubtitleRole, "subtitle"},
            {NeedsAttentionRole, "needsAttention"},
            {ActionRole, "action"},
            {ActionLabelRole, "actionLabel"},
            {ActionAccessibleNameRole, "actionAccessibleName"},
            {ActionEnabledRole, "actionEnabled"},
            {ActionBusyRole, "actionBusy"}};
}

void ServiceProviderRows::setRows(const QList<ServiceProviderRow> &rows)
{
    const int before = count();
    // Remove the rows whose ids are gone, from the end.
    for (int i = int(_rows.size()) - 1; i >= 0; --i) {
        const bool kept = std::any_of(rows.begin(), rows.end(), [&](const ServiceProviderRow &r) {
            return r.providerId == _rows.at(i).providerId;
        });
        if (!kept) {
            beginRemoveRows({}, i, i);
            _rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < rows.size(); ++i) {
        // Slots before i are already final, so the search starts at i. Going from A, B, C to C, A,
        // D: B is removed above, C moves from 1 to 0, A is then in place at 1, and D is inserted
        // at 2.
        const auto at = std::find_if(_rows.begin() + i, _rows.end(), [&](const ServiceProviderRow &r) {
            return r.providerId == rows.at(i).providerId;
        });
        if (at == _rows.end()) {
            beginInsertRows({}, i, i);
            _rows.insert(i, rows.at(i));
            endInsertRows();
            continue;
        }
        const int from = int(at - _rows.begin());
        // Qt rejects a move onto the row's own position, so that case is skipped. Moves only go
        // towards the front, which lets i serve as the destination in both calls.
        if (from != i) {
            beginMoveRows({}, from, from, {}, i);
            _rows.move(from, i);
            endMoveRows();
        }
        if (!same(_rows.at(i), rows.at(i))) {
            _rows[i] = rows.at(i);
            // Without a role list, dataChanged tells views that all roles may have changed.
            emit dataChanged(index(i), index(i));
        }
    }
    // Swapping one provider for another leaves the count equal, so no signal goes out.
    if (count() != before)
        emit countChanged();
}

} // namespace osvara::store
