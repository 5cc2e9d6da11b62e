/*
 * Reads one connection from JSON; a missing status falls back to "unknown", which
 * ServiceProviderRow treats as neither connected nor in need of attention.
 */
#include "feature/store/model/service_provider_connection.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

ServiceProviderConnection ServiceProviderConnection::fromJson(const JsonObject &json)
{
    ServiceProviderConnection c;
    c._providerId = json::text(json.value(u"providerId"_s));
    c._status = json::text(json.value(u"status"_s), u"unknown"_s);
    c._lastError = json::optionalTrimmed(json.value(u"lastError"_s));
    return c;
}

} // namespace osvara::store
