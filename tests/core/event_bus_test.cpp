#include "core/config/env.h"
#include "core/events/qent_event.h"
#include "core/secure/memory_secure_storage.h"
#include "core/storage/qent_memory_cache.h"
#include "core/storage/qent_storage.h"
#include "wait.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara::core;
using osvara::test::await;

namespace {
class RecordingListener : public QentEventListener {
public:
    RecordingListener(std::optional<bool> answer, QStringList &log, QString name)
        : _answer(answer), _log(log), _name(std::move(name))
    {}
    Future<std::optional<bool>> handle(const std::optional<QVariantMap> &) override
    {
        _log << _name;
        return Future<std::optional<bool>>::ready(_answer);
    }

private:
    std::optional<bool> _answer;
    QStringList &_log;
    QString _name;
};
} // namespace

TEST(EventBus, StopsAtTheFirstListenerThatAnswersFalse)
{
    struct Case {
        std::vector<std::optional<bool>> answers;
        QString expected;
    };
    const Case cases[] = {
        {{std::nullopt, true, false, true}, QStringLiteral("0,1,2")},
        {{std::nullopt, std::nullopt}, QStringLiteral("0,1")},
        {{false, true}, QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        QStringList log;
        std::vector<std::shared_ptr<QentEventListener>> listeners;
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            listeners.push_back(std::make_shared<RecordingListener>(c.answers[i], log, QString::number(i)));
        QentEventBus bus;
        bus.setListeners(QentEventType::RouteHistoryEvent, listeners);
        await(bus.raise(QentEventType::RouteHistoryEvent));
        EXPECT_EQ(log.join(u','), c.expected);
    }
}

TEST(EventBus, DefaultListenersRecordRoutesAndLoadTheCache)
{
    QTemporaryDir dir;
    auto &storage = QentStorage::instance();
    ASSERT_TRUE(storage.initializeDataBase(dir.filePath(QStringLiteral("kv.sqlite"))).hasValue());
    QentMemoryCache::instance().deleteAll();
    auto keychain = std::make_shared<MemorySecureStorage>();
    (void)await(keychain->write(Env::token(), QStringLiteral("  access-1 ")));
    storage.storeJson(Env::currentUser(), QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}});

    QentEventBus bus;
    bus.registerDefaults(keychain);
    await(bus.raise(QentEventType::RouteHistoryEvent)); // without parameters: nothing
    EXPECT_FALSE(storage.read(kScreenStorageKey).has_value());
    await(bus.raise(QentEventType::RouteHistoryEvent,
                    QVariantMap{{kScreenStorageKey, QStringLiteral("/home")}}));
    EXPECT_EQ(storage.read(kScreenStorageKey).value(), QStringLiteral("/home"));

    await(bus.raise(QentEventType::SyncToQentCache));
    EXPECT_EQ(QentMemoryCache::instance().read(Env::token())->toString(), QStringLiteral("access-1"));
    EXPECT_EQ(QentMemoryCache::instance().currentUser()->value<QJsonValue>()[QStringLiteral("id")].toString(),
              QStringLiteral("u1"));

    // A locked keychain leaves the cache without a token.
    QentMemoryCache::instance().deleteAll();
    keychain->setUnavailable(true);
    await(bus.raise(QentEventType::SyncToQentCache));
    EXPECT_FALSE(QentMemoryCache::instance().read(Env::token()).has_value());
    EXPECT_TRUE(QentMemoryCache::instance().currentUser().has_value());
    storage.close();
}
