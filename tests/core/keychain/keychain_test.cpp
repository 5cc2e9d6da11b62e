// The system keychain for real, against the private Secret Service of scripts/test: a value goes
// in, reads back, is replaced and removed; a stored login is read by a second process; a locked
// keychain is an error, never "nothing stored", and the login outlives it. Outside that wrapper
// every case is skipped with the reason.
#include "core/service/qentAuth/keychain_secure_storage.h"
#include "core/service/qentAuth/session_keys.h"
#include "secret_service_bus.h"
#include "session_env.h"

#include <QJsonDocument>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using session::KeychainSecureStorage;
using session::QentAuth;

namespace {

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString reason = test::SecretServiceBus::skipReason();
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        QString error;
        if (test::SecretServiceBus::loginLocked()) {
            ASSERT_TRUE(test::SecretServiceBus::unlockLogin(&error)) << error.toStdString();
        }
    }
    void TearDown() override
    {
        if (test::SecretServiceBus::skipReason().isEmpty() && test::SecretServiceBus::loginLocked())
            test::SecretServiceBus::unlockLogin(nullptr);
    }

    static QString uniqueKey() { return u"test."_s + QUuid::createUuid().toString(QUuid::WithoutBraces); }

    KeychainSecureStorage keychain{u"app.osvara.tests"_s};
};

TEST_F(KeychainTest, StoresReadsReplacesAndRemoves)
{
    const QString key = uniqueKey();
    EXPECT_EQ(test::settle(keychain.read(key)).value(), std::nullopt); // nothing stored yet
    ASSERT_TRUE(test::settle(keychain.write(key, u"secret-value"_s)).hasValue());
    EXPECT_EQ(test::settle(keychain.read(key)).value(), std::optional(u"secret-value"_s));
    ASSERT_TRUE(test::settle(keychain.write(key, u"second ✓ value"_s)).hasValue());
    EXPECT_EQ(test::settle(keychain.read(key)).value(), std::optional(u"second ✓ value"_s));
    // Another service name is another entry.
    EXPECT_EQ(test::settle(KeychainSecureStorage(u"app.osvara.other"_s).read(key)).value(), std::nullopt);

    ASSERT_TRUE(test::settle(keychain.remove(key)).hasValue());
    const auto gone = test::settle(keychain.read(key));
    ASSERT_TRUE(gone.hasValue());
    EXPECT_EQ(gone.value(), std::nullopt);
    EXPECT_TRUE(test::settle(keychain.remove(key)).hasValue()); // removing what is not there is fine
}

TEST_F(KeychainTest, ReadAheadIsTakenOnceAndDroppedByAChange)
{
    const QString service = u"app.osvara.tests"_s;
    const QString key = uniqueKey();
    // Nothing is stored yet: the answer read ahead is "nothing stored"; the write drops it.
    KeychainSecureStorage::readAhead(service, key);
    ASSERT_TRUE(test::settle(keychain.write(key, u"after"_s)).hasValue());
    EXPECT_EQ(test::settle(keychain.read(key)).value(), std::optional(u"after"_s));

    // An answer read ahead serves one read; the next one asks again and sees the removal.
    KeychainSecureStorage::readAhead(service, key);
    EXPECT_EQ(test::settle(keychain.read(key)).value(), std::optional(u"after"_s));
    ASSERT_TRUE(test::settle(keychain.remove(key)).hasValue());
    const auto gone = test::settle(keychain.read(key));
    ASSERT_TRUE(gone.hasValue());
    EXPECT_EQ(gone.value(), std::nullopt);
}

// A login, stored as a sign-in stores it, read by a second process as the next start reads it.
class KeychainLoginTest : public KeychainTest {
protected:
    void SetUp() override
    {
        KeychainTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        env = std::make_unique<test::SessionEnv>();
        QentAuth::setSecureStorage(std::make_shared<KeychainSecureStorage>(session::kKeychainService));
    }
    void TearDown() override
    {
        if (env) {
            EXPECT_TRUE(test::settle(QentAuth::logout()).hasValue());
            env.reset();
        }
        KeychainTest::TearDown();
    }

    void signIn()
    {
        test::settle(QentAuth::login(QJsonObject{{u"id"_s, u"user-7"_s}, {u"email"_s, u"k@b.co"_s}},
                                     refreshToken, accessToken));
    }

    QJsonObject readInSecondProcess()
    {
        QProcess reader;
        reader.start(QStringLiteral(OSVARA_KEYCHAIN_LOGIN_READER), {env->storageFile()});
        EXPECT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    }

    std::unique_ptr<test::SessionEnv> env;
    const QString refreshToken = u"refresh-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString accessToken = u"access-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(KeychainLoginTest, SecondProcessReadsTheStoredLogin)
{
    signIn();
    EXPECT_FALSE(session::SessionNotices::instance().keychainUnavailable());
    const QJsonObject read = readInSecondProcess();
    EXPECT_EQ(read.value(u"loggedIn"_s).toBool(), true);
    EXPECT_EQ(read.value(u"userId"_s).toString(), u"user-7"_s);
    EXPECT_EQ(read.value(u"refreshToken"_s).toString(), refreshToken);
    EXPECT_EQ(read.value(u"accessToken"_s).toString(), accessToken);

    // Signed out, the second process finds no tokens left behind.
    ASSERT_TRUE(test::settle(QentAuth::logout()).hasValue());
    const QJsonObject after = readInSecondProcess();
    EXPECT_EQ(after.value(u"loggedIn"_s).toBool(), false);
    EXPECT_EQ(after.value(u"refreshToken"_s).toString(), u"(none)"_s);
    EXPECT_EQ(after.value(u"accessToken"_s).toString(), u"(none)"_s);
}

TEST_F(KeychainLoginTest, LockedKeychainKeepsTheLogin)
{
    signIn();
    // The next start, with the keychain locked meanwhile.
    QentAuth::resetForTesting();
    core::QentMemoryCache::instance().deleteAll();
    QString error;
    ASSERT_TRUE(test::SecretServiceBus::lockLogin(&error)) << error.toStdString();

    const auto locked = test::settle(QentAuth::secureStorage().read(session::kRefreshTokenKey));
    ASSERT_FALSE(locked.hasValue()) << "a locked keychain read as "
                                    << locked.value().value_or(u"nothing stored"_s).toStdString();
    EXPECT_TRUE(locked.error().unavailable);
    EXPECT_FALSE(test::settle(QentAuth::refreshAccessToken(u"http://127.0.0.1:9"_s)).has_value());
    EXPECT_EQ(QentAuth::lastRefreshFailure(), session::AuthRefreshFailureReason::temporary);
    EXPECT_TRUE(QentAuth::isLoggeIn());
    EXPECT_TRUE(session::SessionNotices::instance().keychainUnavailable());
    const QJsonObject whileLocked = readInSecondProcess();
    EXPECT_EQ(whileLocked.value(u"loggedIn"_s).toBool(), true);
    EXPECT_FALSE(whileLocked.contains(u"refreshToken"_s));
    EXPECT_TRUE(whileLocked.contains(u"refreshError"_s));

    // Unlocked again, the same login is there.
    ASSERT_TRUE(test::SecretServiceBus::unlockLogin(&error)) << error.toStdString();
    const QJsonObject unlocked = readInSecondProcess();
    EXPECT_EQ(unlocked.value(u"refreshToken"_s).toString(), refreshToken);
    EXPECT_EQ(unlocked.value(u"accessToken"_s).toString(), accessToken);
}

} // namespace
