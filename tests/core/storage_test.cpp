/*
 * Exercises the key/value store, the memory cache beside it and the JSON decoder on real files in
 * temporary folders. The store and the cache are reached through shared instances, so state
 * outlives a test unless it is closed or cleared. The Storage fixture opens a fresh file and
 * empties the cache before its tests and closes the store after them; the other tests manage
 * opening and closing themselves. The last one runs a separate writer process, kills it and
 * reopens the file it left.
 */
#include "core/storage/json_decode.h"
#include "core/storage/qent_memory_cache.h"
#include "core/storage/qent_storage.h"
#include "wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace osvara::core;
using osvara::test::await;

class Storage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a store
        // that did not open.
        ASSERT_TRUE(_dir.isValid());
        ASSERT_TRUE(QentStorage::instance()
                        .initializeDataBase(_dir.filePath(QStringLiteral("kv.sqlite")))
                        .hasValue());
        // The cache does not belong to the database file, so values from an earlier test could
        // still be in it although the file is new.
        QentMemoryCache::instance().deleteAll();
    }
    // Runs before _dir is destroyed, so the database is closed by the time its folder is removed.
    void TearDown() override { QentStorage::instance().close(); }
    QTemporaryDir _dir;
};

TEST_F(Storage, DeleteAllKeepsPreservedPrefixes)
{
    auto &s = QentStorage::instance();
    const QStringList kept = {QStringLiteral("catalog_link.pending"),
                              QStringLiteral("notifications.contextual_prompt_shown"),
                              QStringLiteral("notifications.permission.v2.u1"),
                              QStringLiteral("notifications.permission.journey.x"),
                              QStringLiteral("notifications.delivery.disabled.u1")};
    // The last key contains a preserved prefix but does not start with it, so it must go.
    const QStringList removed = {QStringLiteral("screenStorageScreen.key"), QStringLiteral("app_theme_mode"),
                                 QStringLiteral("xcatalog_link.")};
    for (const auto &k : kept + removed)
        s.store(k, QStringLiteral("v"), true);
    s.deleteAll();
    for (const auto &k : kept)
        EXPECT_TRUE(s.read(k).has_value()) << k.toStdString();
    for (const auto &k : removed)
        EXPECT_FALSE(s.read(k).has_value()) << k.toStdString();
    // Preserving a key concerns the store only; its cached copy is dropped. The read of the same
    // key above has not put it back either.
    EXPECT_FALSE(QentMemoryCache::instance().read(QStringLiteral("catalog_link.pending")).has_value());
}

TEST(StorageFile, TheStoreAndItsJournalAreTheOwnersOnly)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The folder is not created here: opening the store has to make it, with the right
    // permissions.
    const QString folder = root.filePath(QStringLiteral("store"));
    const QString file = folder + QStringLiteral("/kv.sqlite");
    ASSERT_TRUE(QentStorage::instance().initializeDataBase(file).hasValue());
    // A write makes sure there is something in the journal before the files are examined.
    QentStorage::instance().store(QStringLiteral("k"), QStringLiteral("v"), false);
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // QFile also reports separate flags for the current user, which would upset an exact
    // comparison, so only owner, group and other are kept.
    const auto mask = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                      QFile::ExeOther;
    // A folder also needs the execute bit, or its owner could not enter it.
    EXPECT_EQ(QFile::permissions(folder) & mask, ownerOnly | QFile::ExeOwner);
    // These are checked while the store is open, because SQLite normally removes the -wal and -shm
    // files when the last connection closes.
    for (const QString &f : QStringList{file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
        ASSERT_TRUE(QFile::exists(f)) << f.toStdString();
        EXPECT_EQ(QFile::permissions(f) & mask, ownerOnly) << f.toStdString();
    }
    QentStorage::instance().close();
}

TEST_F(Storage, TheOptionalFormsReadBackWhatTheyStore)
{
    auto &s = QentStorage::instance();
    EXPECT_EQ(s.readIfOpen(QStringLiteral("absent")), std::nullopt);
    s.storeIfOpen(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(s.readIfOpen(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(s.read(QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(Storage, StoreJsonCachesTheMapAndStoresText)
{
    auto &s = QentStorage::instance();
    const QJsonObject user{{QStringLiteral("id"), QStringLiteral("u1")}, {QStringLiteral("n"), 3}};
    s.storeJson(QStringLiteral("user"), user, true);
    EXPECT_EQ(s.read(QStringLiteral("user")).value(), QStringLiteral("{\"id\":\"u1\",\"n\":3}"));
    // The cache holds the JSON value itself, while the store holds its compact text.
    const auto cached = QentMemoryCache::instance().read(QStringLiteral("user"));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->value<QJsonValue>().toObject(), user);
    const auto back = await(s.readJson(QStringLiteral("user")));
    ASSERT_TRUE(back.hasValue());
    EXPECT_EQ(back.value()->toObject(), user);
    // A missing key is a success with an empty optional inside. Only text that does not parse
    // makes the outer result fail, as the next test shows.
    EXPECT_FALSE(await(s.readJson(QStringLiteral("missing"))).value().has_value());
}

TEST_F(Storage, InvalidJsonGivesTheDecoderErrorAndDeleteOfMissingKeyIsFine)
{
    auto &s = QentStorage::instance();
    s.store(QStringLiteral("bad"), QStringLiteral("{not json"));
    EXPECT_FALSE(await(s.readJson(QStringLiteral("bad"))).hasValue());
    EXPECT_NO_THROW(s.deleteKey(QStringLiteral("never-stored"), true));
}

TEST_F(Storage, LargeTextsDecodeOnTheWorker)
{
    // The brackets and quotes take four characters, so n must be at least 4.
    auto textOfLength = [](qsizetype n) -> QString {
        // ["xxxx"] with the string filling the rest
        return QStringLiteral("[\"") + QString(n - 4, u'x') + QStringLiteral("\"]");
    };
    // This is a running count, so only its change is meaningful.
    const int before = backgroundDecodeCount();
    auto small = decodeJson(textOfLength(51199));
    EXPECT_TRUE(small.isFinished()); // decoded at once on the calling thread
    EXPECT_EQ(backgroundDecodeCount(), before);
    // The limit itself already goes to the worker: 51199 characters are decoded at once, 51200 are
    // not. The count has risen as soon as the call returns, before the result is awaited.
    auto large = decodeJson(textOfLength(51200));
    EXPECT_EQ(backgroundDecodeCount(), before + 1);
    const auto value = await(large);
    ASSERT_TRUE(value.hasValue());
    EXPECT_EQ(value.value().toArray().at(0).toString().size(), 51196);
}

TEST(StorageUninitialised, EveryOperationFailsWithTheText)
{
    auto &s = QentStorage::instance();
    // The instance is shared, so it is closed first, whatever ran before.
    s.close();
    const std::string text = "QentStorage not initialized. Call initializeDataBase() first.";
    // Reaching ADD_FAILURE means the operation returned normally. The text is compared in full.
    auto expectText = [&](auto &&op) {
        try {
            op();
            ADD_FAILURE() << "no failure";
        } catch (const QentStorageException &e) {
            EXPECT_EQ(e.what(), text);
        }
    };
    expectText([&] { s.store(QStringLiteral("k"), QStringLiteral("v")); });
    expectText([&] { (void)s.read(QStringLiteral("k")); });
    // The exception must come from the call itself, since the returned future is dropped unread.
    expectText([&] { (void)s.readJson(QStringLiteral("k")); });
    expectText([&] { s.deleteKey(QStringLiteral("k")); });
    expectText([&] { s.deleteAll(); });
    // The optional forms neither throw nor write while the store is closed.
    s.storeIfOpen(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(s.readIfOpen(QStringLiteral("k")), std::nullopt);
    EXPECT_TRUE(isEmpty(QStringLiteral("   ")));
    EXPECT_TRUE(isEmpty(std::nullopt));
    EXPECT_FALSE(isEmpty(QStringLiteral(" a ")));
}

TEST(StorageRecovery, UnreadableStoreIsMovedAsideNotDeleted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kv.sqlite"));
    {
        // The inner block ends the file's life, which flushes and closes it before the store opens
        // the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, '\x5a'));
    }
    auto opened = QentStorage::instance().initializeDataBase(path);
    ASSERT_TRUE(opened.hasValue());
    // The outer result says that opening worked; the optional inside is set when an unreadable
    // store was replaced.
    EXPECT_TRUE(opened.value().has_value()); // the user is told
    QentStorage::instance().store(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(QentStorage::instance().read(QStringLiteral("k")).value(), QStringLiteral("v"));
    QStringList aside = QDir(dir.path()).entryList({QStringLiteral("kv.sqlite.corrupt-*")});
    ASSERT_FALSE(aside.isEmpty());
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(8192, '\x5a'));
    QentStorage::instance().close();
}

TEST(StorageRecovery, KillDuringWritesNeverCorrupts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kv.sqlite"));
    // The rounds share one file, so the later ones start from a store that has already survived a
    // kill.
    for (int round = 0; round < 3; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(OSVARA_STORAGE_WRITER), {path});
        // Let it write a while, a different amount each round, so the kill lands mid-write.
        const qint64 rounds = 30 + round * 25;
        qint64 written = 0;
        QDeadlineTimer deadline(30000);
        while (written < rounds && !deadline.hasExpired()) {
            // Lines already buffered are looked for first, because waitForReadyRead waits for new
            // data only.
            if (!writer.canReadLine() && !writer.waitForReadyRead(1000))
                continue;
            // The opening line "ready" is no number and converts to 0, so the maximum ignores it.
            while (writer.canReadLine())
                written = std::max(written, writer.readLine().trimmed().toLongLong());
        }
        ASSERT_GE(written, rounds) << "the writer stalled";
        ::kill(writer.processId(), SIGKILL);
        // The process has to be gone before the file is opened here, so that it no longer holds
        // any locks.
        writer.waitForFinished(5000);

        auto opened = QentStorage::instance().initializeDataBase(path);
        ASSERT_TRUE(opened.hasValue());
        EXPECT_FALSE(opened.value().has_value()) << "store was unreadable after a kill";
        const auto counter = QentStorage::instance().read(QStringLiteral("counter"));
        ASSERT_TRUE(counter.has_value());
        bool ok = false;
        EXPECT_GE(counter->toLongLong(&ok), 0);
        EXPECT_TRUE(ok);
        for (int i = 0; i < 50; ++i) {
            const auto blob = QentStorage::instance().read(QStringLiteral("blob.%1").arg(i));
            // A missing blob is fine: after 30 rounds only blob.0 to blob.29 need exist. One that
            // is present must have its whole 4096-character body.
            if (blob) {
                EXPECT_TRUE(blob->startsWith(QString(4096, u'x')));
            }
        }
        QentStorage::instance().close();
    }
}
