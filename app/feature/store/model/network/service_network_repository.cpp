/*
 * Turns store operations into HTTP requests and replies into StoreResponse values. Each public
 * method only picks a verb, path segments and perhaps a body or query; send builds the path,
 * issues the request and hands the reply to read. Failures come back as values inside the future,
 * so callers handle a refused path and a failed request in the same way.
 */
#include "feature/store/model/network/service_network_repository.h"

#include "core/json/json_text.h"
#include "feature/store/model/network/store_path.h"
#include "feature/store/model/store_keys.h"

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::store {
namespace {

// Shaped like a request failure in the invalid request category, so that callers need no separate
// branch for a path that was never sent.
core::RestFailure refusedPath()
{
    core::RestFailure f;
    f.other.message = u"This item is not available."_s;
    f.other.category = core::rest::invalidRequestCategory;
    f.other.endpoint = keys::saasStore;
    return f;
}

// Lets an absent text and a blank one be treated alike: both come out empty.
QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

} // namespace

ServiceNetworkRepository::ServiceNetworkRepository(std::shared_ptr<HttpClient> client)
    : _client(std::move(client))
{}

// There are three ways out: a failed request or unreadable body passes its failure on, an empty
// body succeeds without a response, and a JSON object must still parse as an envelope.
StoreOutcome ServiceNetworkRepository::read(const HttpResult &result)
{
    auto body = core::rest::bodyRecord(result);
    if (!body)
        return unexpected(body.error());
    // An empty optional is a success here, so callers must check for a response even when the
    // outcome holds no failure.
    if (!body.value())
        return std::optional<StoreResponse>();
    auto response = StoreResponse::fromBody(*body.value());
    // The request's path goes into the failure to show which call had the malformed envelope.
    if (!response)
        return unexpected(core::RestFailure::invalid(response.error(), result->request.path));
    return std::optional<StoreResponse>(response.value());
}

// Every request of this class goes through here. Ids are passed as plain segments and must not be
// encoded by the caller, since storePath does that.
Future<StoreOutcome> ServiceNetworkRepository::send(const QByteArray &verb, const QStringList &segments,
                                                    const std::optional<JsonObject> &body,
                                                    const QUrlQuery &query)
{
    // When no path can be built, the returned future is already finished and nothing reaches the
    // HTTP client.
    const auto path = storePath(segments);
    if (!path)
        return Future<StoreOutcome>::ready(unexpected(refusedPath()));
    HttpRequest request;
    request.method = verb;
    request.path = *path;
    request.query = query;
    // The test is for a body being given, not for it having keys: an empty object is still sent,
    // with its content type.
    if (body) {
        // Keys go out in the order they were inserted.
        request.rawBody = core::JsonText::serialize(*body);
        request.setHeader(u"content-type"_s, u"application/json"_s);
    }
    return _client->fetch(std::move(request)).then(nullptr, [](const HttpResult &result) {
        return read(result);
    });
}

Future<StoreOutcome> ServiceNetworkRepository::getCatalog()
{
    return send("GET", {keys::catalog});
}

// Without liveInventory the parameter is left out altogether; no "passive" value is sent.
Future<StoreOutcome> ServiceNetworkRepository::getPack(const QString &packId, bool liveInventory)
{
    QUrlQuery query;
    if (liveInventory)
        query.addQueryItem(u"inventory"_s, u"live"_s);
    return send("GET", {keys::packs, packId}, std::nullopt, query);
}

Future<StoreOutcome> ServiceNetworkRepository::getAgentReviews(const QString &packId,
                                                               const std::optional<QString> &cursor)
{
    QUrlQuery query;
    // Every page asks for the same limit of 20, whichever cursor is given.
    query.addQueryItem(u"limit"_s, QString::number(reviewPageSize));
    core::rest::applyCursor(query, cursor);
    return send("GET", {keys::packs, packId, u"reviews"_s}, std::nullopt, query);
}

Future<StoreOutcome> ServiceNetworkRepository::saveAgentReview(const QString &packId, int rating,
                                                               const std::optional<QString> &text)
{
    JsonObject body;
    body.insert(u"rating"_s, rating);
    // An absent text goes out as an empty one, so the body has both keys on every save.
    body.insert(u"text"_s, trimmedOrEmpty(text));
    return send("PUT", {keys::packs, packId, u"review"_s}, body);
}

// The singular "review" path carries no review id, the same as when saving; reporting uses
// "reviews" with the id of the review meant.
Future<StoreOutcome> ServiceNetworkRepository::deleteAgentReview(const QString &packId)
{
    return send("DELETE", {keys::packs, packId, u"review"_s});
}

Future<StoreOutcome> ServiceNetworkRepository::reportAgentReview(const QString &packId,
                                                                 const QString &reviewId,
                                                                 const QString &reason)
{
    JsonObject body;
    body.insert(u"reason"_s, reason);
    return send("POST", {keys::packs, packId, u"reviews"_s, reviewId, u"report"_s}, body);
}

Future<StoreOutcome> ServiceNetworkRepository::markRatingPromptShown(const QString &packId)
{
    JsonObject body;
    // The flag is fixed: this call reports that the prompt was shown, not that it was dismissed.
    body.insert(u"dismissed"_s, false);
    return send("POST", {keys::packs, packId, u"rating-prompt"_s, u"shown"_s}, body);
}

Future<StoreOutcome> ServiceNetworkRepository::enablePack(const QString &packId)
{
    return send("POST", {keys::packs, packId, u"enable"_s});
}

Future<StoreOutcome> ServiceNetworkRepository::syncPack(const QString &packId)
{
    return send("POST", {keys::packs, packId, u"sync"_s});
}

Future<StoreOutcome> ServiceNetworkRepository::disablePack(const QString &packId)
{
    return send("POST", {keys::packs, packId, u"disable"_s});
}

Future<StoreOutcome> ServiceNetworkRepository::updatePack(const QString &packId)
{
    // Unlike the enable, sync, disable and rollback calls, this one passes an empty object, so the
    // request has a JSON body and a content type.
    return send("POST", {keys::packs, packId, u"update"_s}, JsonObject());
}

Future<StoreOutcome> ServiceNetworkRepository::rollbackPack(const QString &packId)
{
    return send("POST", {keys::packs, packId, u"rollback"_s});
}

Future<StoreOutcome> ServiceNetworkRepository::getOperation(const QString &operationId)
{
    return send("GET", {keys::operations, operationId});
}

Future<StoreOutcome> ServiceNetworkRepository::getCurrentOperation(const QString &packId)
{
    // The current operation is looked up under its pack, for callers that have no operation id;
    // with an id, getOperation goes to the operation directly.
    return send("GET", {keys::packs, packId, keys::operations, u"current"_s});
}

Future<StoreOutcome> ServiceNetworkRepository::cancelOperation(const QString &operationId)
{
    return send("POST", {keys::operations, operationId, u"cancel"_s});
}

Future<StoreOutcome> ServiceNetworkRepository::providerAction(const QString &action, const QString &packId,
                                                              const QString &providerId)
{
    JsonObject body;
    body.insert(u"action"_s, action);
    // The mode is the same for every action; only the action itself comes from the caller.
    body.insert(u"mode"_s, u"app"_s);
    return send("POST", {keys::packs, packId, u"providers"_s, providerId, u"action"_s}, body);
}

// The session id and server code are sent as given, even when empty. The id token, access token
// and email are trimmed and sent only when something remains, so a token of blanks leaves its key
// out.
Future<StoreOutcome> ServiceNetworkRepository::finalizeGoogleWorkspace(const GoogleWorkspaceFinalize &args)
{
    JsonObject body;
    body.insert(u"authSessionId"_s, args.authSessionId);
    body.insert(u"serverAuthCode"_s, args.serverAuthCode);
    if (const QString idToken = args.idToken.trimmed(); !idToken.isEmpty())
        body.insert(u"idToken"_s, idToken);
    if (const QString token = trimmedOrEmpty(args.accessToken); !token.isEmpty())
        body.insert(u"accessToken"_s, token);
    if (const QString email = trimmedOrEmpty(args.email); !email.isEmpty())
        body.insert(u"email"_s, email);
    return send("POST", {u"google-workspace"_s, u"finalize"_s}, body);
}

} // namespace osvara::store
