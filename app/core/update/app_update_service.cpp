/*
 * Asks the backend for the update policy and reduces every outcome to a policy or none.
 * fetchPolicy() sends the request, and its continuation logs a failed transfer or hands the
 * response to readPolicy(), which separates a reply without a policy from one that cannot be read.
 * Only the latter is logged as a failure.
 */
#include "core/update/app_update_service.h"

#include "core/config/env.h"
#include "core/network/server_response.h"
#include "core/update/update_keys.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

AppUpdateService::AppUpdateService(std::shared_ptr<HttpClient> client)
    : _client(std::move(client)), _log(QentLogger::load(u"AppUpdateService"_s))
{
    if (!_client) {
        _client = std::make_shared<HttpClient>();
        _client->setBaseUrl(Constant::host());
    }
    // Applies to a client passed in as well, overriding its time-outs; the base address is set
    // only on the client built here.
    _client->setTimeouts(20000, 20000, 20000);
}

Expected<std::optional<AppUpdatePolicy>, QString> AppUpdateService::readPolicy(const HttpResponse &response)
{
    // A blank body is a valid way to say there is no policy, so it must be caught before the
    // object check, which would report it as an error.
    if (response.body.trimmed().isEmpty())
        return std::optional<AppUpdatePolicy>();
    if (!response.data.isObject())
        return unexpected(u"the reply is not a JSON object"_s);
    const QJsonObject body = response.data.toObject();
    auto envelope = ServerResponse::fromJson(body);
    if (!envelope)
        return unexpected(envelope.error());
    const QJsonValue data = envelope->data();
    QJsonObject policy;
    // The policy may come wrapped in the envelope's data or as the body itself. If data is, say,
    // an array or a number, policy stays empty and the result is none, not an error.
    if (data.isNull() || data.isUndefined())
        policy = body;
    else if (data.isObject())
        policy = data.toObject();
    // Any other value counts as an empty object.
    if (policy.isEmpty())
        return std::optional<AppUpdatePolicy>();
    return std::optional<AppUpdatePolicy>(AppUpdatePolicy::fromJson(policy));
}

Future<std::optional<AppUpdatePolicy>> AppUpdateService::fetchPolicy(const QString &currentVersion)
{
    QUrlQuery query;
    const QString version = currentVersion.trimmed();
    // A blank version leaves the parameter out instead of sending it empty.
    if (!version.isEmpty())
        query.addQueryItem(update_keys::currentVersionParam, version);
    query.addQueryItem(update_keys::platformParam, update_keys::platformValue);
    // Copied so that the continuation can log without reaching back into the service, which may be
    // gone by the time the reply arrives.
    QentLogger log = _log;
    return _client->get(update_keys::policyPath, query).then(nullptr, [log](const HttpResult &result) {
        if (!result) {
            const HttpError &e = result.error();
            QString reason = e.message;
            // With a response at hand the status code is logged too, as in "status 503 ...";
            // otherwise there is only the message.
            if (e.response)
                reason = u"status %1 %2"_s.arg(e.response->statusCode).arg(e.message);
            log.warning(u"App update policy fetch failed: "_s + reason);
            return std::optional<AppUpdatePolicy>();
        }
        auto policy = readPolicy(result.value());
        if (!policy) {
            log.warning(u"App update policy fetch failed: "_s + policy.error());
            return std::optional<AppUpdatePolicy>();
        }
        return policy.value();
    });
}

} // namespace osvara::core
