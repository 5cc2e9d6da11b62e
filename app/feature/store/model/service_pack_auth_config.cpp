/*
 * Reads an agent's sign-in settings from JSON, then tests them for one combination without regard
 * to case.
 */
#include "feature/store/model/service_pack_auth_config.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

ServicePackAuthConfig ServicePackAuthConfig::fromJson(const JsonObject &json)
{
    ServicePackAuthConfig c;
    c._type = json::trimmed(json.value(u"type"_s));
    c._connectionModel = json::trimmed(json.value(u"connectionModel"_s));
    c._providerIds = json::trimmedTexts(json.value(u"providerIds"_s));
    c._consentClient = json::optionalTrimmed(json.value(u"consentClient"_s));
    return c;
}

bool ServicePackAuthConfig::isGoogleWorkspace() const
{
    // A missing consent client counts as a match; one that is present must be "google-sign-in", so
    // "Google-Sign-In" passes too.
    return _type.toLower() == u"google-workspace"_s && _connectionModel.toLower() == u"single-connection"_s &&
           (!_consentClient || _consentClient->toLower() == u"google-sign-in"_s);
}

} // namespace osvara::store
