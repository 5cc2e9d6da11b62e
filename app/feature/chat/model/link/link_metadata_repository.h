#pragma once
// LinkMetadataRepository: asks the backend for the metadata of up to 20 links at once.
#include "core/async/future.h"
#include "core/http/http_client.h"
#include "core/network/rest_reply.h"
#include "feature/chat/model/link/link_metadata.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace osvara::chat {

class LinkMetadataRepository {
public:
    static constexpr int batchLimit = 20;

    explicit LinkMetadataRepository(std::shared_ptr<core::HttpClient> client);

    // What the backend found for the first 20 links; empty for an empty list. Catches nothing.
    virtual core::Future<core::RestOutcome<QList<LinkMetadata>>> resolve(const QStringList &links);
    virtual ~LinkMetadataRepository() = default;

private:
    std::shared_ptr<core::HttpClient> _client;
};

} // namespace osvara::chat
