#pragma once
// A clean session world for one test: storage in a temporary directory, a memory keychain, an
// empty memory cache and locator, the expiry signal at none.
#include "core/config/env.h"
#include "core/locator/service_locator.h"
#include "core/secure/memory_secure_storage.h"
#include "core/service/qentAuth/jwt_controller.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/session_notices.h"
#include "core/storage/qent_memory_cache.h"
#include "core/storage/qent_storage.h"
#include "wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

namespace osvara::test {

// Waits on the event loop for one of our futures and returns its value.
template <typename T> T settle(const core::Future<T> &future, int timeoutMs = 15000)
{
    waitFor([&] { return future.isFinished(); }, timeoutMs);
    return future.result();
}

class SessionEnv {
public:
    SessionEnv()
    {
        core::locator().reset();
        core::QentMemoryCache::instance().deleteAll();
        (void)core::QentStorage::instance().initializeDataBase(_dir.filePath(QStringLiteral("kv.sqlite")));
        keychain = std::make_shared<core::MemorySecureStorage>();
        session::QentAuth::setSecureStorage(keychain);
        session::QentAuth::resetForTesting();
        session::SessionNotices::instance().resetForTesting();
    }
    ~SessionEnv()
    {
        session::QentAuth::resetForTesting();
        core::QentStorage::instance().close();
        core::QentMemoryCache::instance().deleteAll();
        core::locator().reset();
    }

    // A cached user, as a sign-in leaves it.
    static void cacheUser(const QJsonObject &user = {{QStringLiteral("id"), QStringLiteral("user-1")},
                                                     {QStringLiteral("email"), QStringLiteral("a@b.co")}})
    {
        core::QentStorage::instance().storeJson(core::Env::currentUser(), user, true);
    }

    // The storage file, for a second process that opens the same storage.
    QString storageFile() const { return _dir.filePath(QStringLiteral("kv.sqlite")); }

    std::shared_ptr<core::MemorySecureStorage> keychain;

private:
    QTemporaryDir _dir;
};

} // namespace osvara::test
