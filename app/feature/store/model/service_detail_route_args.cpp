/*
 * Turns the value a route was opened with into a pack id. Each accepted form ends in forPack, so
 * trimming and the test for an empty id are done in one place.
 */
#include "feature/store/model/service_detail_route_args.h"

#include <QVariantHash>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

// A number is accepted as an id, so 42 gives "42". A missing key yields an invalid value, which
// takes the default branch and ends as no arguments.
QString argTextOf(const QVariant &value)
{
    // Lists and maps have no text form here; they read as absent.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return value.toString();
    default:
        return QString();
    }
}

} // namespace

std::optional<ServiceDetailRouteArgs> ServiceDetailRouteArgs::forPack(const QString &packId)
{
    const QString id = packId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return ServiceDetailRouteArgs(id);
}

std::optional<ServiceDetailRouteArgs> ServiceDetailRouteArgs::fromObject(const QVariant &arguments)
{
    // constData is untyped, so the cast is valid only after the exact type match.
    if (arguments.metaType() == QMetaType::fromType<ServiceDetailRouteArgs>())
        return forPack(static_cast<const ServiceDetailRouteArgs *>(arguments.constData())->packId());
    if (arguments.typeId() == QMetaType::QVariantMap)
        return forPack(argTextOf(arguments.toMap().value(u"packId"_s)));
    if (arguments.typeId() == QMetaType::QVariantHash)
        return forPack(argTextOf(arguments.toHash().value(u"packId"_s)));
    return std::nullopt;
}

} // namespace osvara::store
