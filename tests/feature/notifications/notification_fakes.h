/*
 * These classes stand in for the notifications' outside world and answer synchronously: futures
 * come back already finished, and an HTTP request is answered inside onRequest() unless its route
 * is held. A test sets the public fields to choose the answers, runs the code under test, then
 * reads the recorded calls from the same object. Incoming traffic goes the other way: the code
 * under test registers handlers, and the test fires them through emitEvent(), becomeConnected() or
 * the stored function members.
 */
#pragma once
// Fakes at the notifications' seams: a transport answering by (verb, path), a push service, a
// gateway socket and a banner presenter; the clock with one-shot timers driven by hand is the
// support's FakeScheduler, started where these tests' clock starts.
#include "core/http/http_client.h"
#include "core/json/json_text.h"
#include "fake_scheduler.h"
#include "feature/notifications/notification_banner_handle.h"
#include "feature/notifications/notification_socket.h"
#include "feature/notifications/push_messaging_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace osvara::test {

// Records every request; answers from a per-route queue of (status, body), else 200 {}.
class RouteTransport : public core::HttpInterceptor {
public:
    struct Reply {
        int status = 200;
        QJsonValue body = QJsonObject();
    };
    std::vector<core::HttpRequest> requests;
    // Keyed by verb and path without the query, so "GET /a" also answers a request for /a?x=1. A
    // queued reply is used once.
    std::map<QString, std::deque<Reply>> replies; // "PUT /path"
    std::map<QString, Reply> always;              // used when the queue is empty

    // A route stays held until the test erases it here; releaseHeld() does not lift the hold.
    std::set<QString> held;                     // routes whose replies wait for releaseHeld()
    std::vector<std::function<void()>> waiting; // the held replies, in order

    void answer(const QString &route, Reply reply) { replies[route].push_back(std::move(reply)); }
    void releaseHeld()
    {
        // The list is moved out first because a reply may lead the client to send another request
        // on a held route. That request lands in the emptied list and waits for the next
        // releaseHeld() instead of changing the list being walked.
        auto now = std::move(waiting);
        waiting.clear();
        for (auto &reply : now)
            reply();
    }

    void onRequest(core::HttpRequest request, core::RequestHandler handler) override
    {
        // Recorded before the hold check, so a request still waiting for its reply already counts
        // in routes() and count().
        requests.push_back(request);
        const QString heldRoute = QString::fromLatin1(request.method) + u' ' + request.path;
        if (held.count(heldRoute)) {
            // The reply is looked up when this runs, not when the request came in, so answers set
            // while the request is held still apply to it.
            waiting.push_back([this, request, handler] { reply(request, handler); });
            return;
        }
        reply(std::move(request), std::move(handler));
    }

    void reply(core::HttpRequest request, core::RequestHandler handler)
    {
        const QString route = QString::fromLatin1(request.method) + u' ' + request.path;
        Reply reply;
        auto queued = replies.find(route);
        if (queued != replies.end() && !queued->second.empty()) {
            // The queue comes before the fixed answer: with one queued 500 and a fixed 200, the
            // first request gets 500 and the later ones 200.
            reply = queued->second.front();
            queued->second.pop_front();
        } else if (auto it = always.find(route); it != always.end()) {
            reply = it->second;
        }
        core::HttpResponse response;
        response.statusCode = reply.status;
        response.data = reply.body;
        response.request = request;
        // Statuses 200 to 299 resolve and the rest reject, so 304 arrives as a badResponse error.
        // The error still carries the status and body through its response.
        if (reply.status >= 200 && reply.status < 300)
            return handler.resolve(std::move(response));
        handler.reject(core::HttpError{core::HttpErrorKind::badResponse,
                                       QStringLiteral("status %1").arg(reply.status), std::move(response),
                                       request});
    }

    QStringList routes() const
    {
        QStringList out;
        // Unlike the lookup keys, these entries include the query, so count() needs the full text:
        // count("GET /a") does not match a recorded "GET /a?x=1".
        for (const auto &r : requests)
            out << QString::fromLatin1(r.method) + u' ' + r.path +
                       (r.query.isEmpty() ? QString() : u'?' + r.query.toString());
        return out;
    }
    int count(const QString &route) const { return int(routes().count(route)); }
};

struct RouteClient {
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<RouteTransport> transport = std::make_shared<RouteTransport>();
    RouteClient()
    {
        client->setBaseUrl(QStringLiteral("http://backend.test"));
        // The transport resolves or rejects what it receives and passes nothing on, so no request
        // reaches the network.
        client->addInterceptor(transport);
    }
};

// The notification tests' hand-driven clock starts here.
inline constexpr qint64 notificationClockStartMs = 1'800'000'000'000LL;

class FakePush final : public notifications::PushMessagingService {
public:
    bool configured = true;
    QString appleTokenValue = QStringLiteral("apns-1");
    QString pushTokenValue = QStringLiteral("fcm-1");
    bool deleteFails = false;
    int appleAttempts = 0;
    QList<qint64> appleAttemptTimes;
    // Optional: without a clock appleAttempts still grows but appleAttemptTimes stays empty. With
    // one, a test can check the spacing between retries.
    FakeScheduler *clock = nullptr;
    int deletes = 0;
    QList<bool> autoInit;
    // One handler is kept for each kind, so a later registration replaces the earlier one. They
    // are empty until the code under test registers.
    MessageHandler foreground, opened;
    std::function<void()> refresh;

    bool hasConfiguredApplication() const override { return configured; }
    void setAutoInitEnabled(bool enabled) override { autoInit << enabled; }
    void setForegroundPresentation(bool, bool, bool) override {}
    core::Future<core::Expected<QString, QString>> appleToken() override
    {
        ++appleAttempts;
        if (clock)
            appleAttemptTimes << clock->nowMilliseconds();
        return core::Future<core::Expected<QString, QString>>::ready(appleTokenValue);
    }
    core::Future<core::Expected<QString, QString>> pushToken() override
    {
        return core::Future<core::Expected<QString, QString>>::ready(pushTokenValue);
    }
    core::Future<core::Expected<core::Done, QString>> deleteToken() override
    {
        // Counted before the failure check, so a failed deletion counts as an attempt too.
        // Deleting leaves pushTokenValue as it is.
        ++deletes;
        if (deleteFails)
            return core::Future<core::Expected<core::Done, QString>>::ready(
                core::unexpected(QStringLiteral("token deletion failed")));
        return core::Future<core::Expected<core::Done, QString>>::ready(core::Done{});
    }
    std::optional<notifications::NotificationAuthorization> authorization() const override
    {
        // Fixed, whatever configured says; tests that vary the authorization do so through
        // FakePermissionPlatform.
        return notifications::NotificationAuthorization::authorized;
    }
    void onForegroundMessage(MessageHandler h) override { foreground = std::move(h); }
    void onOpenedMessage(MessageHandler h) override { opened = std::move(h); }
    void onTokenRefresh(std::function<void()> h) override { refresh = std::move(h); }
    std::optional<notifications::PushMessage> initialMessage() override { return std::nullopt; }
};

class FakeSocket final : public notifications::NotificationSocket {
public:
    bool connected = true;
    struct Sent {
        QString method;
        core::JsonObject params;
        int timeoutMs;
    };
    QList<Sent> sent;
    QMultiMap<QString, EventHandler> handlers;
    QList<std::function<void()>> connectedHandlers;

    bool isConnected() const override { return connected; }
    void onEvent(const QString &event, QObject *, EventHandler handler) override
    {
        // The context object is ignored, so a handler stays registered after that object is gone.
        // Emit events only while the handler's owner is alive.
        handlers.insert(event, std::move(handler));
    }
    void onConnected(QObject *, std::function<void()> handler) override
    {
        connectedHandlers << std::move(handler);
    }
    void send(const QString &method, const core::JsonObject &params, int timeoutMs) override
    {
        // Recorded whether or not the socket is connected, so a test can also see what is sent
        // while connected is false.
        sent.append({method, params, timeoutMs});
    }
    void emitEvent(const QString &event, const QJsonValue &data)
    {
        // values() returns a copy, so a handler may register another one during the loop. For one
        // event the handlers run from the newest registration to the oldest.
        for (const auto &h : handlers.values(event))
            h(data);
    }
    void becomeConnected()
    {
        // Set before the handlers run, so that one which checks isConnected() or sends at once
        // finds the socket connected.
        connected = true;
        for (const auto &h : connectedHandlers)
            h();
    }
    QList<QJsonObject> sentOf(const QString &method) const
    {
        QList<QJsonObject> out;
        for (const Sent &s : sent)
            if (s.method == method)
                out << core::JsonText::toQJsonValue(s.params).toObject();
        return out;
    }
    // The parameters' keys of each request of the method, in the order they go out.
    QList<QStringList> keysOf(const QString &method) const
    {
        QList<QStringList> out;
        for (const Sent &s : sent) {
            if (s.method != method)
                continue;
            QStringList keys;
            for (auto it = s.params.begin(); it != s.params.end(); ++it)
                keys << it.key().toString();
            out << keys;
        }
        return out;
    }
};

// Banners shown, each closable; can be told to fail.
struct FakeBanners {
    struct Shown {
        QString title;
        QString body;
        std::function<void()> tap;
        std::function<void()> closed;
        // The code under test holds this same handle, so closing from either side goes through one
        // close function.
        std::shared_ptr<notifications::NotificationBannerHandle> handle;
        bool open = true;
    };
    QList<std::shared_ptr<Shown>> shown;
    bool fail = false;

    notifications::NotificationBannerPresenter presenter()
    {
        // The returned function captures this object, so the FakeBanners must outlive whatever
        // holds the presenter.
        return [this](const QString &title, const QString &body, std::function<void()> tap,
                      std::function<void()> closed,
                      QString *failure) -> std::shared_ptr<notifications::NotificationBannerHandle> {
            if (fail) {
                *failure = QStringLiteral("the overlay refused the banner");
                return nullptr;
            }
            auto s = std::make_shared<Shown>();
            s->title = title;
            s->body = body;
            s->tap = std::move(tap);
            s->closed = std::move(closed);
            s->handle = std::make_shared<notifications::NotificationBannerHandle>();
            // The banner owns its handle and the handle owns this function. A shared pointer
            // captured here would close that circle and the banner would never be freed.
            std::weak_ptr<Shown> weak = s;
            s->handle->close = [weak] {
                if (auto banner = weak.lock(); banner && banner->open) {
                    // Cleared before the callback, so a closed() that calls close() again does not
                    // run twice. Closing a banner that is already closed or freed just returns a
                    // finished future.
                    banner->open = false;
                    banner->closed();
                }
                return core::Future<core::Done>::ready(core::Done{});
            };
            shown << s;
            return s->handle;
        };
    }
    QStringList titles() const
    {
        QStringList out;
        // Closed banners stay in the list, so this is the full history in order of showing;
        // openCount() tells how many are still up.
        for (const auto &s : shown)
            out << s->title;
        return out;
    }
    int openCount() const
    {
        int n = 0;
        for (const auto &s : shown)
            n += s->open;
        return n;
    }
};

} // namespace osvara::test
