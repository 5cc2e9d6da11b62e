/*
 * Puts the test in charge of when asynchronous work completes. Requests made through the profile
 * service travel through a core::HttpClient into a list of held requests, and the test settles
 * them by index, so a controller can be observed between sending and answering. Settled entries
 * stay in that list, which keeps earlier indexes valid for the whole test. The socket fake works
 * the other way round: controllers leave handlers with it, and the test pushes data into them.
 * Call counts and recorded arguments are public fields that tests read directly.
 */
#pragma once
// Seams of the onboarding controllers: an HTTP transport that holds every request until the test
// answers it (in any order), the profile client over it, and a realtime socket that records
// registrations and connects and delivers events on demand.
#include "core/http/http_client.h"
#include "feature/onboarding/controller/onboarding_progress_socket.h"
#include "feature/profile/model/profile_network_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <memory>
#include <vector>

namespace osvara::onboarding::test {

class HeldTransport : public core::HttpInterceptor {
public:
    struct Held {
        core::HttpRequest request;
        core::RequestHandler handler;
        bool answered = false;
    };
    std::vector<Held> held;

    void onRequest(core::HttpRequest request, core::RequestHandler handler) override
    {
        // The handler is stored and not called, so the request counts as pending until answer() or
        // fail() settles it.
        held.push_back({std::move(request), std::move(handler), false});
    }

    size_t count(const QString &path) const
    {
        size_t n = 0;
        for (const auto &h : held)
            n += h.request.path == path ? 1 : 0;
        return n;
    }
    size_t pending() const
    {
        size_t n = 0;
        for (const auto &h : held)
            n += h.answered ? 0 : 1;
        return n;
    }

    // Answers the i-th request with a JSON body (an envelope unless told otherwise).
    void answer(size_t i, const QJsonObject &body, int status = 200)
    {
        // at() throws std::out_of_range for a bad index, so the size_t(-1) that last() returns for
        // no match ends in an exception here.
        Held &h = held.at(i);
        // Marked before the handler runs, so a pending() call made from a continuation already
        // sees this request as settled.
        h.answered = true;
        core::HttpResponse response;
        response.statusCode = status;
        response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        response.data = body;
        response.request = h.request;
        // A 2xx status resolves; anything else, such as 404, is rejected as badResponse with the
        // response attached, so the receiver can still read status and body.
        if (status >= 200 && status < 300) {
            h.handler.resolve(std::move(response));
            return;
        }
        h.handler.reject(core::HttpError{core::HttpErrorKind::badResponse, QStringLiteral("status"),
                                         std::move(response), h.request});
    }
    void answerData(size_t i, const QJsonValue &data)
    {
        answer(i, QJsonObject{{QStringLiteral("statusCode"), 200}, {QStringLiteral("data"), data}});
    }
    void fail(size_t i)
    {
        Held &h = held.at(i);
        h.answered = true;
        // No response is attached, which sets a lost connection apart from a server that answered
        // with an error status.
        h.handler.reject(core::HttpError{core::HttpErrorKind::connectionError, QStringLiteral("offline"),
                                         std::nullopt, h.request});
    }
    // The index of the latest request to the path.
    size_t last(const QString &path) const
    {
        // The test compares before it decrements, so three entries are visited as 2, 1, 0 and an
        // empty list ends at once without wrapping the unsigned index.
        for (size_t i = held.size(); i-- > 0;)
            if (held[i].request.path == path)
                return i;
        return size_t(-1);
    }
};

struct HeldProfile {
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<HeldTransport> transport = std::make_shared<HeldTransport>();
    std::shared_ptr<profile::ProfileNetworkService> service;
    HeldProfile()
    {
        client->setBaseUrl(QStringLiteral("http://backend.test"));
        client->addInterceptor(transport);
        service = std::make_shared<profile::ProfileNetworkService>(
            core::QentLogger::load(QStringLiteral("ProfileNetworkService")),
            std::make_shared<profile::ProfileNetworkRepository>(client));
    }
};

class FakeProgressSocket final : public OnboardingProgressSocket {
public:
    struct Registration {
        QString event;
        const QObject *owner;
        QString name;
        Handler handler;
    };
    QList<Registration> registrations;
    int registerCalls = 0;
    bool up = false;
    struct Connect {
        QString deviceId, token, address;
    };
    QList<Connect> connects;

    void onSocketEvent(const QString &event, const QObject *owner, const QString &name,
                       Handler handler) override
    {
        // Counted ahead of the duplicate check, so a repeated registration shows up here even
        // though the list stays the same.
        ++registerCalls;
        // Event, owner and name together form the identity. On a repeat the first handler is kept
        // and the new one is dropped.
        for (const auto &r : registrations)
            if (r.event == event && r.owner == owner && r.name == name)
                return;
        registrations.append({event, owner, name, std::move(handler)});
    }
    void offSocketEvent(const QString &event, const QObject *owner, const QString &name) override
    {
        registrations.removeIf(
            [&](const Registration &r) { return r.event == event && r.owner == owner && r.name == name; });
    }
    bool isUpOrComingUp() const override { return up; }
    core::Future<bool> connect(const QString &deviceId, const QString &token, const QString &address) override
    {
        connects.append({deviceId, token, address});
        return core::Future<bool>::ready(true);
    }
    void emitEvent(const QString &event, const QJsonValue &data)
    {
        // Handlers may register or remove entries while they run. Looping over a copy keeps the
        // iteration valid, and an entry removed during the emit still gets this event.
        const auto copy = registrations;
        for (const auto &r : copy)
            if (r.event == event)
                r.handler(data);
    }
};

} // namespace osvara::onboarding::test
