/*
 * Posts a batch of links to the backend and turns the reply into a list of metadata. An HTTP
 * failure is passed on as a failure, while a reply of an unexpected shape counts as a success that
 * found nothing. Callers must match results by url, since entries can be left out.
 */
#include "feature/chat/model/link/link_metadata_repository.h"

#include "feature/chat/model/network/chat_network_keys.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::chat {

LinkMetadataRepository::LinkMetadataRepository(std::shared_ptr<HttpClient> client)
    : _client(std::move(client))
{}

Future<core::RestOutcome<QList<LinkMetadata>>> LinkMetadataRepository::resolve(const QStringList &links)
{
    using R = core::RestOutcome<QList<LinkMetadata>>;
    // Answers at once, without a request.
    if (links.isEmpty())
        return Future<R>::ready(QList<LinkMetadata>());
    QJsonArray urls;
    for (const QString &link : links.mid(0, batchLimit))
        urls.append(link);
    // Copied into the callback, which therefore does not need the repository to be alive when the
    // reply comes.
    const QString base = _client->baseUrl();
    return _client->post(netkeys::linksMetadata, QJsonObject{{u"urls"_s, urls}})
        .then(nullptr, [base](const HttpResult &result) -> R {
            if (!result)
                return unexpected(core::RestFailure::http(result.error()));
            QList<LinkMetadata> out;
            if (!result->data.isObject())
                return out;
            const QJsonObject body = result->data.toObject();
            // The items may sit under "data" or directly in the body.
            const QJsonObject payload =
                body.value(u"data"_s).isObject() ? body.value(u"data"_s).toObject() : body;
            const QJsonValue items = payload.value(u"items"_s);
            if (!items.isArray())
                return out;
            for (const QJsonValue item : items.toArray()) {
                if (!item.isObject())
                    continue;
                LinkMetadata m = LinkMetadata::fromJson(item.toObject(), base);
                // Without a url the entry could not be matched to the link it belongs to.
                if (!m.url.isEmpty())
                    out.append(std::move(m));
            }
            return out;
        });
}

} // namespace osvara::chat
