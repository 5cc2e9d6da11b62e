/*
 * Converts a QVariant to a JSON object by comparing its exact stored type with each supported map
 * form. An empty map still yields an object, so callers can tell it from none.
 */
#include "feature/chat/model/route_object.h"

#include <QJsonObject>
#include <QJsonValue>

namespace osvara::chat {

std::optional<core::JsonObject> routeObjectAsJson(const QVariant &object)
{
    // An exact match leaves out types that QVariant could merely convert, and an invalid variant
    // matches no branch.
    const QMetaType type = object.metaType();
    if (type == QMetaType::fromType<QCborMap>())
        return object.value<QCborMap>();
    if (type == QMetaType::fromType<QCborValue>()) {
        const QCborValue v = object.value<QCborValue>();
        // On a non-map, toMap() would return an empty map, so without this check an array would
        // pass for an empty object.
        return v.isMap() ? std::optional<core::JsonObject>(v.toMap()) : std::nullopt;
    }
    if (type == QMetaType::fromType<QJsonObject>())
        return QCborMap::fromJsonObject(object.toJsonObject());
    if (type == QMetaType::fromType<QJsonValue>()) {
        const QJsonValue v = object.toJsonValue();
        return v.isObject() ? std::optional<core::JsonObject>(QCborMap::fromJsonObject(v.toObject()))
                            : std::nullopt;
    }
    if (type == QMetaType::fromType<QVariantMap>())
        return QCborMap::fromVariantMap(object.toMap());
    if (type == QMetaType::fromType<QVariantHash>())
        return QCborMap::fromVariantHash(object.toHash());
    return std::nullopt;
}

} // namespace osvara::chat
