/*
 * Runs the listeners of an event one after another, each started only when the one before has
 * answered. raise copies the event's list and hands it to runFrom, which walks it by index and
 * resolves the caller's future at the end or at the first false. Two listeners are built in: one
 * stores the last route, the other fills the memory cache. An event raised before its listeners
 * are set completes with nothing run.
 */
#include "core/events/qent_event.h"

#include "core/config/env.h"
#include "core/logging/startup_marks.h"
#include "core/secure/secure_storage.h"
#include "core/storage/qent_memory_cache.h"
#include "core/storage/qent_storage.h"

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

// Records the last screen route.
class RouteHistoryListener : public QentEventListener {
public:
    Future<std::optional<bool>> handle(const std::optional<QVariantMap> &params) override
    {
        if (params) {
            const QVariant route = params->value(kScreenStorageKey);
            if (route.typeId() == QMetaType::QString)
                QentStorage::instance().store(kScreenStorageKey, route.toString());
        }
        // No opinion: only an explicit false stops the listeners after this one.
        return Future<std::optional<bool>>::ready(std::nullopt);
    }
};

// Copies the cached user from storage and the access token from the keychain into the memory cache.
class SyncToCacheListener : public QentEventListener {
public:
    explicit SyncToCacheListener(std::shared_ptr<SecureStorage> keychain) : _keychain(std::move(keychain)) {}

    Future<std::optional<bool>> handle(const std::optional<QVariantMap> &) override
    {
        Promise<std::optional<bool>> done;
        // A local copy, so the callback can use the keychain without reaching back into this
        // listener.
        auto keychain = _keychain;
        QentStorage::instance()
            .readJson(Env::currentUser())
            .onFinished(nullptr, [done, keychain](const auto &user) {
                // Two checks: the read succeeded, and it found a user. Otherwise the cached user
                // is left as it was, and the token is still read.
                if (user && user.value())
                    QentMemoryCache::instance().set(Env::currentUser(), QVariant::fromValue(*user.value()));
                if (!keychain) {
                    done.resolve(std::nullopt);
                    return;
                }
                StartupMarks::mark("userRead");
                keychain->read(Env::token()).onFinished(nullptr, [done](const auto &token) {
                    StartupMarks::mark("tokenRead");
                    // An unreadable keychain leaves the cache without a token; the session renews it.
                    if (token && token.value() && !token.value()->trimmed().isEmpty())
                        QentMemoryCache::instance().set(Env::token(), token.value()->trimmed());
                    done.resolve(std::nullopt);
                });
            });
        return done.future();
    }

private:
    std::shared_ptr<SecureStorage> _keychain;
};

// With three listeners, a false from the second resolves done and the third never runs; true or no
// value goes on to index + 1. The shared list and the copied params travel in the callback, so a
// listener may answer after raise has returned.
void runFrom(std::shared_ptr<std::vector<std::shared_ptr<QentEventListener>>> listeners, std::size_t index,
             std::optional<QVariantMap> params, Promise<Done> done)
{
    if (index >= listeners->size()) {
        done.resolve(Done{});
        return;
    }
    (*listeners)[index]->handle(params).onFinished(
        nullptr, [listeners, index, params, done](const std::optional<bool> &r) {
            if (r && !*r) {
                done.resolve(Done{});
                return;
            }
            runFrom(listeners, index + 1, params, done);
        });
}

} // namespace

QentEventBus &QentEventBus::instance()
{
    static QentEventBus bus;
    return bus;
}

void QentEventBus::setListeners(QentEventType type, std::vector<std::shared_ptr<QentEventListener>> listeners)
{
    _listeners[type] = std::move(listeners);
}

const std::vector<std::shared_ptr<QentEventListener>> &QentEventBus::listeners(QentEventType type) const
{
    // The method returns a reference, so the empty answer needs an object that outlives the call.
    static const std::vector<std::shared_ptr<QentEventListener>> none;
    auto it = _listeners.find(type);
    return it == _listeners.end() ? none : it->second;
}

void QentEventBus::registerDefaults(std::shared_ptr<SecureStorage> keychain)
{
    setListeners(QentEventType::RouteHistoryEvent, {std::make_shared<RouteHistoryListener>()});
    setListeners(QentEventType::SyncToQentCache,
                 {std::make_shared<SyncToCacheListener>(std::move(keychain))});
}

Future<Done> QentEventBus::raise(QentEventType type, const std::optional<QVariantMap> &params)
{
    Promise<Done> done;
    // The run works on its own copy: a listener that calls setListeners changes later raises, not
    // this one, and the index stays valid.
    auto snapshot = std::make_shared<std::vector<std::shared_ptr<QentEventListener>>>(listeners(type));
    runFrom(snapshot, 0, params, done);
    return done.future();
}

Future<Done> eventOn(QentEventType type, const std::optional<QVariantMap> &params)
{
    return QentEventBus::instance().raise(type, params);
}

} // namespace osvara::core
