/*
 * The function from request() stores each call with an open promise, and the test later settles it
 * by its position in the list, so replies can come late or out of order.
 */
#pragma once
// A scripted gateway: records every request and answers it when the test says so.
#include "feature/chat/runtime/gateway_request.h"

#include <QJsonObject>
#include <QList>
#include <memory>

namespace osvara::chat::test {

struct FakeGateway {
    struct Call {
        QString method;
        QJsonObject params;
        core::Promise<session::ClientSocketService::RequestResult> reply;
    };
    // The function from request() holds this pointer too, so it stays usable after the FakeGateway
    // is gone.
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();

    GatewayRequest request() const
    {
        return [calls = calls](const QString &method, const QJsonObject &params) {
            Call call{method, params, {}};
            calls->append(call);
            // The list holds a copy of this call, so answer() reaches this future through promise
            // state shared between copies.
            return call.reply.future();
        };
    }

    void answer(qsizetype i, const QJsonValue &payload) const { (*calls)[i].reply.resolve(payload); }
    void fail(qsizetype i, bool stateError = false) const
    {
        session::SocketRequestError error;
        error.message = QStringLiteral("scripted");
        // With stateError the exception stays unset, so the caller gets a failure with just a
        // message; otherwise it names the recorded method.
        if (!stateError)
            error.exception = session::SocketRequestException{(*calls)[i].method,
                                                              QStringLiteral("1"),
                                                              QStringLiteral("scripted"),
                                                              QStringLiteral("server_error"),
                                                              {},
                                                              {}};
        (*calls)[i].reply.resolve(core::unexpected(error));
    }
    qsizetype count() const { return calls->size(); }
    const Call &at(qsizetype i) const { return calls->at(i); }
};

} // namespace osvara::chat::test
