#pragma once
// StoreResponse: a store reply, as the envelope and as the JSON object it came in. The records read
// the object, which keeps integers apart from reals (an install count of 12.0 is not 12).
#include "core/exception/qent_app_exception.h"
#include "core/network/server_response.h"
#include "feature/store/model/store_json.h"

namespace osvara::store {

class StoreResponse {
public:
    // Fails when "statusCode" is present and not an integer.
    static core::Expected<StoreResponse, QString> fromBody(const JsonObject &body);
    // An envelope already read (from an error reply) with the body it came from.
    StoreResponse(core::ServerResponse envelope, JsonObject body);

    const core::ServerResponse &envelope() const { return _envelope; }
    const JsonObject &body() const { return _body; }
    bool isSuccess() const { return _envelope.isSuccess(); }
    // "data" when it is an object, else the body.
    JsonObject payload() const { return json::payload(_body); }

private:
    core::ServerResponse _envelope;
    JsonObject _body;
};

// A reply (none when it had no body), or the failure for the user and the error report.
using StoreResult = core::Expected<std::optional<StoreResponse>, core::QentAppException>;

} // namespace osvara::store
