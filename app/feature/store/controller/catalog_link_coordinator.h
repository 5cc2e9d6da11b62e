#pragma once
// CatalogLinkCoordinator: takes catalog links from the platform's stream, the launch and the
// install referrer, keeps the one link waiting to be opened in key-value storage (so it survives a
// restart before the user reaches the workspace) and opens it once the main shell says it is ready.
// The newest link wins; an opened link is deleted only when no newer one arrived meanwhile. The
// application holds one. UI thread only.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "feature/store/model/catalog_item_link.h"

#include <QObject>
#include <QVariant>
#include <functional>

namespace osvara::store {

class CatalogLinkCoordinator : public QObject {
    Q_OBJECT
public:
    static inline const QString pendingKey = QStringLiteral("catalog_link.pending");
    static inline const QString referrerConsumedKey = QStringLiteral("catalog_link.referrer_consumed");
    static constexpr int waitMs = 4000;
    // A line longer than this is no link and is not read.
    static constexpr int maxLinkLength = 4096;

    struct Services {
        // Follows the incoming links; returns what stops following them.
        std::function<std::function<void()>(std::function<void(const QString &link)>)> subscribe;
        // The link the application was launched with, if any.
        std::function<core::Future<std::optional<QString>>()> launchLink;
        // The install referrer channel's answer ("referrer", "available"), or its failure.
        std::function<core::Future<core::Expected<QVariantMap, QString>>()> installReferrer;
        // Whether a navigator is there to open pages on.
        std::function<bool()> hasNavigator;
        // Pushes the route; false when that failed.
        std::function<bool(const QString &route, const QVariant &argument)> push;
        std::function<std::optional<QString>(const QString &key)> read;
        std::function<void(const QString &key, const QString &value)> write;
        std::function<void(const QString &key)> remove;
        // The service's web host for https links; empty: https links are refused.
        QString webHost;
        core::Scheduler *scheduler = nullptr;
    };

    explicit CatalogLinkCoordinator(Services services, QObject *parent = nullptr);
    ~CatalogLinkCoordinator() override;

    // Once until dispose: follows the stream, then handles the launch link and the referrer.
    void start();
    void setAppReady(bool ready);
    // Opens the stored link when the application is ready and nothing is being opened.
    void openPending();
    // Stops following the stream and clears readiness; the stored link stays.
    void dispose();

    bool isStarted() const { return static_cast<bool>(_unsubscribe); }
    bool appReady() const { return _appReady; }

private:
    void receive(const QString &text);
    void save(const CatalogItemLink &link);
    void initial();
    void askReferrer();
    template <typename T> core::Future<std::optional<T>> within(core::Future<T> future);

    Services _services;
    std::function<void()> _unsubscribe;
    bool _appReady = false;
    bool _opening = false;
    bool _receivedLink = false;
    quint64 _generation = 0;
    bool _disposed = false;
};

} // namespace osvara::store
