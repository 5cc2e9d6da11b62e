#pragma once
// JourneyRepository: the journey's REST calls under "/journey" on the shared HTTP client, each with
// 15-second send and receive time-outs. A reply whose "data" member is an object is read as that
// object; any other object as itself; a body that is no object is a failure.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/http/http_types.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QUrlQuery>
#include <memory>
#include <optional>

namespace osvara::core {
class HttpClient;
}

namespace osvara::journey {

using JourneyReply = core::Expected<QJsonObject, core::HttpError>;

class JourneyRepository {
public:
    static constexpr int timeoutMs = 15000;

    explicit JourneyRepository(std::shared_ptr<core::HttpClient> client);

    // A path after "/journey" built from fixed parts and ids: goalPath({"goals", id, "sources"}).
    // Every id is one encoded segment; none when an id is refused (empty, "." or "..").
    static std::optional<QString> path(const QStringList &segments);

    // Sends one journey request; a refused path (none) fails at once without sending.
    core::Future<JourneyReply> request(const QByteArray &method, const std::optional<QString> &path,
                                       const std::optional<QJsonValue> &data = std::nullopt,
                                       const std::optional<QUrlQuery> &query = std::nullopt);
    // A chat's history outside "/journey", to learn whether it can still be opened.
    core::Future<JourneyReply> probeConversation(const QString &conversationId);

    core::HttpClient &client() const { return *_client; }

private:
    std::shared_ptr<core::HttpClient> _client;
};

} // namespace osvara::journey
