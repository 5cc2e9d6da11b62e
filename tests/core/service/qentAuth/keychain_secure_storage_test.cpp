// The system keychain store: on a machine with a Secret Service a value goes in, reads back and is
// removed; without one, every call is an "unavailable" error and a read is never "nothing stored".
#include "core/service/qentAuth/keychain_secure_storage.h"
#include "session_env.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;

TEST(KeychainSecureStorageTest, RoundTripOrUnavailableNeverMissing)
{
    session::KeychainSecureStorage keychain(u"app.osvara.tests"_s);
    const QString key = u"test."_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto written = test::settle(keychain.write(key, u"secret-value"_s));
    const auto read = test::settle(keychain.read(key));
    if (!written) {
        EXPECT_TRUE(written.error().unavailable);
        ASSERT_FALSE(read.hasValue()) << "a keychain that refused the write must not read as empty";
        EXPECT_TRUE(read.error().unavailable);
        return;
    }
    ASSERT_TRUE(read.hasValue());
    EXPECT_EQ(read.value(), u"secret-value"_s);
    EXPECT_TRUE(test::settle(keychain.remove(key)).hasValue());
    const auto gone = test::settle(keychain.read(key));
    ASSERT_TRUE(gone.hasValue());
    EXPECT_FALSE(gone.value().has_value());
    EXPECT_TRUE(test::settle(keychain.remove(key)).hasValue()); // removing what is not there is fine
}

TEST(KeychainSecureStorageTest, ReadAheadIsTakenOnceAndDroppedByAChange)
{
    const QString service = u"app.osvara.tests"_s;
    session::KeychainSecureStorage keychain(service);
    const QString key = u"test."_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Nothing is stored yet: the answer read ahead is "nothing stored" (or unavailable).
    session::KeychainSecureStorage::readAhead(service, key);
    const auto written = test::settle(keychain.write(key, u"after"_s));
    const auto read = test::settle(keychain.read(key));
    if (!written) {
        ASSERT_FALSE(read.hasValue());
        EXPECT_TRUE(read.error().unavailable);
        return;
    }
    // The write dropped the stale answer: the read asked the keychain.
    ASSERT_TRUE(read.hasValue());
    EXPECT_EQ(read.value(), u"after"_s);

    // An answer read ahead serves one read; the next one asks again and sees the removal.
    session::KeychainSecureStorage::readAhead(service, key);
    const auto ahead = test::settle(keychain.read(key));
    ASSERT_TRUE(ahead.hasValue());
    EXPECT_EQ(ahead.value(), u"after"_s);
    ASSERT_TRUE(test::settle(keychain.remove(key)).hasValue());
    const auto gone = test::settle(keychain.read(key));
    ASSERT_TRUE(gone.hasValue());
    EXPECT_FALSE(gone.value().has_value());
}
