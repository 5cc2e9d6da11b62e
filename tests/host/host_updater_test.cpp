#include "core/platform/platform_channels.h"
#include "dev_server.h"
#include "host/app_delegate.h"
#include "host/host_updater.h"
#include "host/update_signature.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openssl/evp.h>

using namespace osvara;
using namespace osvara::host;
using namespace Qt::StringLiterals;

namespace {

// An Ed25519 key pair made for the test.
struct TestKey {
    TestKey()
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
        std::size_t len = 32;
        publicKey.resize(32);
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(publicKey.data()), &len);
    }
    ~TestKey() { EVP_PKEY_free(key); }
    QString sign(const QByteArray &data) const
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        QByteArray sig(64, 0);
        std::size_t len = 64;
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                       reinterpret_cast<const unsigned char *>(data.constData()), std::size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return QString::fromLatin1(sig.toBase64());
    }
    QString publicBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
    EVP_PKEY *key = nullptr;
    QByteArray publicKey;
};

TEST(UpdateSignatureTest, VerifiesOnlyTheSignedBytesWithTheRightKey)
{
    TestKey key, other;
    const QByteArray package = "package bytes";
    const QString sig = key.sign(package);
    EXPECT_TRUE(UpdateSignature::verify(key.publicKey, package, sig));
    EXPECT_FALSE(UpdateSignature::verify(key.publicKey, package + "!", sig));
    EXPECT_FALSE(UpdateSignature::verify(other.publicKey, package, sig));
    EXPECT_FALSE(UpdateSignature::verify(key.publicKey, package, u"not base64 !!"_s));
    EXPECT_FALSE(
        UpdateSignature::verify(key.publicKey, package, QString::fromLatin1(QByteArray(63, 'a').toBase64())));
    EXPECT_FALSE(UpdateSignature::verify(QByteArray(31, 0), package, sig));
}

TEST(AppDelegateTest, KeySettingDecidesWhetherTheUpdaterExists)
{
    TestKey key;
    EXPECT_FALSE(AppDelegate::usableKeySetting(u""_s));
    EXPECT_FALSE(AppDelegate::usableKeySetting(u"$(OSVARA_UPDATE_PUBLIC_KEY)"_s));
    EXPECT_FALSE(AppDelegate::usableKeySetting(u"c2hvcnQ="_s));
    EXPECT_TRUE(AppDelegate::usableKeySetting(key.publicBase64()));
    EXPECT_TRUE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

struct ChannelCase {
    const char *name;
    const char *method;
    bool withUpdater;
    core::MethodResult::Kind kind;
    bool answer;
};

TEST(AppDelegateTest, UpdateChannelAnswers)
{
    TestKey key;
    const ChannelCase cases[] = {
        {"no updater", "checkForUpdates", false, core::MethodResult::Kind::success, false},
        {"other method", "checkNow", true, core::MethodResult::Kind::notImplemented, false},
        {"started", "checkForUpdates", true, core::MethodResult::Kind::success, true},
    };
    for (const ChannelCase &c : cases) {
        SCOPED_TRACE(c.name);
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching(c.withUpdater ? key.publicBase64() : u"$(KEY)"_s,
                                               u"http://127.0.0.1:9/feed.json"_s, u"1.0.0"_s);
        if (delegate.updaterController())
            delegate.updaterController()->setShowsDialog(false);
        core::PlatformChannels channels;
        delegate.installUpdateChannel(channels);
        auto f = channels.invokeMethod(core::kUpdatesChannel, QString::fromUtf8(c.method),
                                       QVariantMap{{u"x"_s, 1}});
        ASSERT_TRUE(f.isFinished());
        EXPECT_EQ(f.result().kind, c.kind);
        if (c.kind == core::MethodResult::Kind::success) {
            EXPECT_EQ(f.result().value.toBool(), c.answer);
        }
        if (c.answer) {
            // A second check while the first is under way is refused.
            auto again = channels.invokeMethod(core::kUpdatesChannel, u"checkForUpdates"_s);
            EXPECT_FALSE(again.result().value.toBool());
        }
    }
}

class HostUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(downloads.isValid());
    }
    std::unique_ptr<HostUpdater> updater(const QString &running = u"1.0.0"_s)
    {
        auto u = std::make_unique<HostUpdater>(server.url(u"/updates/feed.json"_s), key.publicKey, running);
        u->setShowsDialog(false);
        u->setDownloadDirectory(downloads.path());
        return u;
    }
    void serve(const QByteArray &package, const QString &signature, const QString &version = u"1.2.0"_s)
    {
        server.post(
            u"/__control/update-feed"_s,
            QJsonObject{{u"feed"_s, QJsonObject{{u"version"_s, version},
                                                {u"url"_s, server.url(u"/updates/package"_s).toString()},
                                                {u"signature"_s, signature},
                                                {u"notes"_s, u"Faster start-up."_s}}},
                        {u"packageBase64"_s, QString::fromLatin1(package.toBase64())}});
    }
    bool reach(HostUpdater &u, const QString &state)
    {
        return test::waitFor([&] { return u.state() == state; }, 10000);
    }
    test::DevServer server;
    QTemporaryDir downloads;
    TestKey key;
};

TEST_F(HostUpdaterTest, VerifiedPackageIsSavedAndNothingRuns)
{
    const QByteArray package = "#!/bin/sh\necho this must never run\n";
    serve(package, key.sign(package));
    auto u = updater();
    ASSERT_TRUE(u->checkForUpdates());
    EXPECT_FALSE(u->canCheckForUpdates());
    ASSERT_TRUE(reach(*u, u"available"_s));
    EXPECT_TRUE(u->message().contains(u"1.2.0"_s));
    u->download();
    ASSERT_TRUE(reach(*u, u"ready"_s));
    QFile saved(u->savedPackage());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), package);
    EXPECT_FALSE(saved.permissions() & QFileDevice::ExeUser);
    EXPECT_TRUE(u->dismiss());
    EXPECT_TRUE(u->canCheckForUpdates());
}

TEST_F(HostUpdaterTest, BadSignatureDiscardsThePackage)
{
    const QByteArray package = "package";
    serve(package, key.sign("another package"));
    auto u = updater();
    ASSERT_TRUE(u->checkForUpdates());
    ASSERT_TRUE(reach(*u, u"available"_s));
    u->download();
    ASSERT_TRUE(reach(*u, u"failed"_s));
    EXPECT_TRUE(u->savedPackage().isEmpty());
    EXPECT_TRUE(QDir(downloads.path()).isEmpty());
}

TEST_F(HostUpdaterTest, UpToDateMissingAndUnreachableFeeds)
{
    serve("p", key.sign("p"), u"1.0.0"_s);
    auto u = updater();
    u->checkForUpdates();
    EXPECT_TRUE(reach(*u, u"upToDate"_s));
    u->dismiss();
    server.post(u"/__control/update-feed"_s, QJsonObject{});
    u->checkForUpdates();
    EXPECT_TRUE(reach(*u, u"failed"_s));
    u->dismiss();
    server.post(u"/__control/update-feed"_s,
                QJsonObject{{u"feed"_s, QJsonObject{{u"version"_s, u"9"_s},
                                                    {u"url"_s, u"file:///etc/passwd"_s},
                                                    {u"signature"_s, u"x"_s}}}});
    u->checkForUpdates();
    EXPECT_TRUE(reach(*u, u"failed"_s));
    u->dismiss();
    server.stop();
    u->checkForUpdates();
    EXPECT_TRUE(reach(*u, u"failed"_s));
}

} // namespace
