#pragma once
// ServiceDetailRouteArgs: the pack id that opens an agent's detail page through "/service-detail".
#include <QString>
#include <QVariant>
#include <optional>

namespace osvara::store {

class ServiceDetailRouteArgs {
public:
    // Route arguments of any kind: a ServiceDetailRouteArgs gives its id, a map its "packId" as
    // text; the id is trimmed. An empty id, or any other kind of value (a plain text too), gives none.
    static std::optional<ServiceDetailRouteArgs> fromObject(const QVariant &arguments);
    // None when the trimmed id is empty.
    static std::optional<ServiceDetailRouteArgs> forPack(const QString &packId);

    // Trimmed, never empty.
    const QString &packId() const { return _packId; }

private:
    explicit ServiceDetailRouteArgs(QString packId) : _packId(std::move(packId)) {}
    QString _packId;
};

} // namespace osvara::store
