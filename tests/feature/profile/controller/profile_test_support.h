/*
 * Puts a test in control of when and how the backend replies. HeldClient hooks a HeldTransport
 * into an HttpClient, requests sent through it wait in the transport's list, and answer()
 * completes them one by one, oldest first. RecordedToasts hands out toast callbacks that write to
 * one shared list, so a test can compare texts and order.
 */
#pragma once
// What the profile page tests share: a transport that holds each request until the test answers
// it, and toasts recorded in order.
#include "feature/chat/model/network/fake_transport.h"
#include "feature/profile/controller/profile_toasts.h"

#include <QStringList>
#include <memory>

namespace osvara::test {

class HeldTransport : public core::HttpInterceptor {
public:
    struct Held {
        core::HttpRequest request;
        core::RequestHandler handler;
    };
    // Entries stay after their answer, so an index keeps naming the same request; answered marks
    // the first one still open.
    std::vector<Held> held;
    std::size_t answered = 0;

    void onRequest(core::HttpRequest request, core::RequestHandler handler) override
    {
        held.push_back({std::move(request), std::move(handler)});
    }
    std::size_t waiting() const { return held.size() - answered; }
    QString path(std::size_t i) const { return held.at(i).request.path; }
    QByteArray method(std::size_t i) const { return held.at(i).request.method; }
    // Answers the oldest request still waiting.
    void answer(int status, const QByteArray &body)
    {
        Held &h = held.at(answered++);
        core::HttpResponse response;
        response.statusCode = status;
        response.body = body;
        response.request = h.request;
        // A body that is not a JSON object leaves response.data unset.
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (doc.isObject())
            response.data = doc.object();
        // Any status outside 200 to 299 rejects, with the response attached to the error.
        if (status >= 200 && status < 300) {
            h.handler.resolve(std::move(response));
            return;
        }
        h.handler.reject(core::HttpError{core::HttpErrorKind::badResponse, QStringLiteral("status"),
                                         std::move(response), h.request});
    }
};

struct HeldClient {
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<HeldTransport> transport = std::make_shared<HeldTransport>();
    HeldClient()
    {
        client->setBaseUrl(QStringLiteral("http://backend.test"));
        client->addInterceptor(transport);
    }
};

struct RecordedToasts {
    std::shared_ptr<QStringList> shown = std::make_shared<QStringList>();
    profile::ProfileToasts toasts() const
    {
        // The callbacks share ownership of the list, so they stay valid after this object is gone.
        auto list = shown;
        profile::ProfileToasts t;
        t.error = [list](const QString &m) { list->append(QStringLiteral("error: ") + m); };
        t.success = [list](const QString &m) { list->append(QStringLiteral("success: ") + m); };
        return t;
    }
};

} // namespace osvara::test
