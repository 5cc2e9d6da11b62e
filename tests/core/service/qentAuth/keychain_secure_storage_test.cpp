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
