/*
 * Reads a reply body into its envelope and keeps the body beside it, so both views describe the
 * same reply.
 */
#include "feature/store/model/network/store_response.h"

#include "core/json/json_text.h"

namespace osvara::store {

core::Expected<StoreResponse, QString> StoreResponse::fromBody(const JsonObject &body)
{
    // Only the envelope reader gets the converted copy; the reply stores the original object.
    auto envelope = core::ServerResponse::fromJson(core::JsonText::toQJsonValue(body).toObject());
    if (!envelope)
        return core::unexpected(envelope.error());
    return StoreResponse(envelope.value(), body);
}

StoreResponse::StoreResponse(core::ServerResponse envelope, JsonObject body)
    : _envelope(std::move(envelope)), _body(body)
{}

} // namespace osvara::store
