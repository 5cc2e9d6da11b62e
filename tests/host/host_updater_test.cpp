/*
 * Tests the updater from signature check to saved package. A key pair made for each test signs a
 * small JSON manifest with version, file name, size and digest; a local DevServer serves that
 * manifest, its signature and the package address as the feed. A HostUpdater then moves through
 * its states: checkForUpdates() leads to available, upToDate or failed, download() leads to ready
 * or failed, and dismiss() ends the round so that another check can start. The tests change one
 * part of this chain at a time and look at the state, the message and the files left in a
 * temporary download folder.
 */
#include "core/platform/platform_channels.h"
#include "dev_server.h"
#include "host/app_delegate.h"
#include "host/host_updater.h"
#include "host/update_signature.h"
#include "wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <openssl/evp.h>

using namespace osvara;
using namespace osvara::host;
using namespace Qt::StringLiterals;

namespace {

// An Ed25519 key pair made for the test.
struct TestKey {
    // Keeps the public key in its raw 32-byte form, which is what UpdateSignature and HostUpdater
    // take; publicBase64() gives the text form used for the key setting.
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
        // Ed25519 does its own hashing, so no digest is named here and the whole message goes
        // through the one-shot EVP_DigestSign. The signature is always 64 bytes long.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        QByteArray sig(64, 0);
        std::size_t len = 64;
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                       reinterpret_cast<const unsigned char *>(data.constData()), std::size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return QString::fromLatin1(sig.toBase64());
    }
    QString publicBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
    // Owned by this object and freed in its destructor, so a TestKey has to stay in place and must
    // not be copied.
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
    // Well-formed base64, but it decodes to 63 bytes, one short of a signature, so the length has
    // to be checked as well as the encoding.
    EXPECT_FALSE(
        UpdateSignature::verify(key.publicKey, package, QString::fromLatin1(QByteArray(63, 'a').toBase64())));
    // A key of 31 bytes, one short of an Ed25519 key, must give false like a wrong signature does.
    EXPECT_FALSE(UpdateSignature::verify(QByteArray(31, 0), package, sig));
}

TEST(AppDelegateTest, KeySettingDecidesWhetherTheUpdaterExists)
{
    TestKey key;
    EXPECT_FALSE(AppDelegate::usableKeySetting(u""_s));
    // A setting that still holds its $(...) placeholder counts as no key at all.
    EXPECT_FALSE(AppDelegate::usableKeySetting(u"$(OSVARA_UPDATE_PUBLIC_KEY)"_s));
    // Eight base64 characters give at most six bytes, too few for a 32-byte key, so valid encoding
    // alone is not enough.
    EXPECT_FALSE(AppDelegate::usableKeySetting(u"c2hvcnQ="_s));
    EXPECT_TRUE(AppDelegate::usableKeySetting(key.publicBase64()));
    EXPECT_TRUE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

// One call on the update channel and its expected reply. The answer is compared only when the kind
// is success; for notImplemented it has no meaning.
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
        // The placeholder key is not usable, so that delegate gets no updater and
        // updaterController() is null, which is why it is tested before use. The feed address need
        // not answer: the channel reports whether a check began, not how it ended.
        delegate.applicationDidFinishLaunching(c.withUpdater ? key.publicBase64() : u"$(KEY)"_s,
                                               u"http://127.0.0.1:9/feed.json"_s, u"1.0.0"_s);
        if (delegate.updaterController())
            delegate.updaterController()->setShowsDialog(false);
        core::PlatformChannels channels;
        delegate.installUpdateChannel(channels);
        auto f = channels.invokeMethod(core::kUpdatesChannel, QString::fromUtf8(c.method),
                                       QVariantMap{{u"x"_s, 1}});
        // The reply must be there as soon as invokeMethod returns, since no event loop runs in
        // between. For the same reason the check just started is still under way when the second
        // one is asked for.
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

// Builds the exact bytes that get signed. The tests sign this text and send the same text in the
// feed, because a signature covers bytes and not the JSON values they stand for.
QByteArray manifestText(const QString &version, const QString &fileName, qint64 size,
                        const QByteArray &sha256)
{
    return QJsonDocument(QJsonObject{{u"version"_s, version},
                                     {u"fileName"_s, fileName},
                                     {u"size"_s, size},
                                     {u"sha256"_s, QString::fromLatin1(sha256)}})
        .toJson(QJsonDocument::Compact);
}

// Resident memory of this process in bytes, from the kernel's own accounting.
qint64 residentBytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives the value in kB, hence the factor 1024: "VmRSS: 1234 kB" loses its first
    // six characters, is trimmed to "1234 kB", and yields 1234 * 1024 = 1263616.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

QByteArray sha256Hex(const QByteArray &data)
{
    // toHex() writes lowercase digits, the form a manifest needs: the same digest in upper case is
    // among the refused ones below.
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

TEST(UpdateManifestTest, OnlyACompleteManifestWithAPlainNameIsRead)
{
    const QByteArray digest = sha256Hex("p");
    const auto good = UpdateManifest::fromJson(manifestText(u"1.2.0"_s, u"osvara-1.2.0.deb"_s, 7, digest));
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, (UpdateManifest{u"1.2.0"_s, u"osvara-1.2.0.deb"_s, 7, digest}));
    // Past the first entry, each one spoils a single field, so an entry that gets through points
    // at the missing check. Sizes are tried just outside the range, at 0 and at maxSize + 1, and
    // the digest at 63 digits instead of 64. The names would otherwise lead out of the download
    // folder or make a hidden file.
    const QByteArray bad[] = {
        "not json",
        manifestText(u""_s, u"a.deb"_s, 7, digest),
        manifestText(u"1.2.0-beta"_s, u"a.deb"_s, 7, digest),
        manifestText(u"1.2.0"_s, u"../a.deb"_s, 7, digest),
        manifestText(u"1.2.0"_s, u"dir/a.deb"_s, 7, digest),
        manifestText(u"1.2.0"_s, u".bashrc"_s, 7, digest),
        manifestText(u"1.2.0"_s, u""_s, 7, digest),
        manifestText(u"1.2.0"_s, u"a.deb"_s, 0, digest),
        manifestText(u"1.2.0"_s, u"a.deb"_s, UpdateManifest::maxSize + 1, digest),
        manifestText(u"1.2.0"_s, u"a.deb"_s, 7, digest.toUpper()),
        manifestText(u"1.2.0"_s, u"a.deb"_s, 7, digest.left(63)),
    };
    for (const QByteArray &text : bad)
        EXPECT_FALSE(UpdateManifest::fromJson(text)) << text.constData();
}

// Gives each test a running server, an empty download folder and a key pair of its own, so no feed
// or saved file carries over from one test to the next.
class HostUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(downloads.isValid());
    }
    std::unique_ptr<HostUpdater> updater(const QString &running = u"1.0.0"_s)
    {
        // Each call makes a fresh updater that trusts only this test's key. The dialog is off, so
        // the tests drive the states by direct calls, and the temporary folder keeps the user's
        // real downloads untouched.
        auto u = std::make_unique<HostUpdater>(server.url(u"/updates/feed.json"_s), key.publicKey, running);
        u->setShowsDialog(false);
        u->setDownloadDirectory(downloads.path());
        return u;
    }
    // A feed whose manifest is signed with the test's key, for the package served at `url`.
    void serveFeed(const QByteArray &manifest, const QString &signature, const QString &url,
                   const QByteArray &package = {}, const QString &notes = u"Faster start-up."_s)
    {
        QJsonObject control{{u"feed"_s, QJsonObject{{u"manifest"_s, QString::fromUtf8(manifest)},
                                                    {u"signature"_s, signature},
                                                    {u"url"_s, url},
                                                    {u"notes"_s, notes}}}};
        // Null and empty differ here: the default argument is null and leaves the member out,
        // while an empty but non-null package would still be sent.
        if (!package.isNull())
            control.insert(u"packageBase64"_s, QString::fromLatin1(package.toBase64()));
        server.post(u"/__control/update-feed"_s, control);
    }
    void serve(const QByteArray &package, const QString &version = u"1.2.0"_s,
               const QString &fileName = u"osvara-1.2.0.deb"_s)
    {
        // Size and digest are taken from the package itself, so a feed made this way passes each
        // check unless the test picks an older or equal version.
        const QByteArray manifest = manifestText(version, fileName, package.size(), sha256Hex(package));
        serveFeed(manifest, key.sign(manifest), server.url(u"/updates/package"_s).toString(), package);
    }
    bool reach(HostUpdater &u, const QString &state)
    {
        // False means that the state did not show up within 20 seconds, not that the updater
        // reported a failure, so many callers print the state or message with it.
        return test::waitFor([&] { return u.state() == state; }, 20000);
    }
    // Hidden files are listed too, so a leftover part file would show up even under a name that
    // starts with a dot.
    QStringList saved() const { return QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden); }
    test::DevServer server;
    QTemporaryDir downloads;
    TestKey key;
};

TEST_F(HostUpdaterTest, VerifiedPackageIsSavedAndNothingRuns)
{
    const QByteArray package = "#!/bin/sh\necho this must never run\n";
    serve(package);
    auto u = updater();
    ASSERT_TRUE(u->checkForUpdates());
    EXPECT_FALSE(u->canCheckForUpdates());
    ASSERT_TRUE(reach(*u, u"available"_s));
    EXPECT_TRUE(u->message().contains(u"1.2.0"_s));
    u->download();
    ASSERT_TRUE(reach(*u, u"ready"_s)) << qPrintable(u->message());
    EXPECT_EQ(u->savedPackage(), QDir(downloads.path()).filePath(u"osvara-1.2.0.deb"_s));
    QFile file(u->savedPackage());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), package);
    // The package is a shell script, so a file saved with an execute bit could be run directly;
    // none of the three may be set.
    EXPECT_FALSE(file.permissions() & (QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    EXPECT_EQ(saved(), QStringList{u"osvara-1.2.0.deb"_s}); // no part file is left
    EXPECT_TRUE(u->dismiss());
    EXPECT_TRUE(u->canCheckForUpdates());
}

TEST_F(HostUpdaterTest, AFileInDownloadsIsNeverReplaced)
{
    // Both the plain name and the first numbered one are taken beforehand, so the updater has to
    // go on counting: osvara-1.2.0.deb, then (2), then the free (3).
    for (const QString &name : {u"osvara-1.2.0.deb"_s, u"osvara-1.2.0 (2).deb"_s}) {
        QFile mine(QDir(downloads.path()).filePath(name));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own file");
    }
    const QByteArray package = "package bytes";
    serve(package);
    auto u = updater();
    u->checkForUpdates();
    ASSERT_TRUE(reach(*u, u"available"_s));
    u->download();
    ASSERT_TRUE(reach(*u, u"ready"_s)) << qPrintable(u->message());
    EXPECT_EQ(u->savedPackage(), QDir(downloads.path()).filePath(u"osvara-1.2.0 (3).deb"_s));
    for (const QString &name : {u"osvara-1.2.0.deb"_s, u"osvara-1.2.0 (2).deb"_s}) {
        QFile mine(QDir(downloads.path()).filePath(name));
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        EXPECT_EQ(mine.readAll(), "the user's own file");
    }
}

TEST_F(HostUpdaterTest, TheSignatureCoversTheVersionNameSizeAndDigest)
{
    const QByteArray package = "package";
    const QByteArray manifest =
        manifestText(u"1.2.0"_s, u"osvara-1.2.0.deb"_s, package.size(), sha256Hex(package));
    const QString url = server.url(u"/updates/package"_s).toString();
    struct Case {
        const char *name;
        QByteArray manifest;
        QString signature;
    };
    // In each case the package matches the digest in the manifest, so only the signature check can
    // refuse it. That has to happen during the check, before anything is offered:
    // offeredManifest() stays empty.
    const Case refused[] = {
        {"another key", manifest, TestKey().sign(manifest)},
        {"the signature of the package bytes", manifest, key.sign(package)},
        // An older package's signed manifest with the version changed.
        {"a changed version",
         manifestText(u"9.0.0"_s, u"osvara-1.2.0.deb"_s, package.size(), sha256Hex(package)),
         key.sign(manifest)},
        {"not base64", manifest, u"not base64 !!"_s},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        serveFeed(c.manifest, c.signature, url, package);
        auto u = updater();
        u->checkForUpdates();
        ASSERT_TRUE(reach(*u, u"failed"_s)) << qPrintable(u->state());
        EXPECT_FALSE(u->offeredManifest());
        EXPECT_EQ(u->message(), u"The update information could not be verified."_s);
    }
    // An older package, correctly signed, is not offered as newer whatever the feed says around it.
    const QByteArray older =
        manifestText(u"0.9.0"_s, u"osvara-0.9.0.deb"_s, package.size(), sha256Hex(package));
    // The offered version must be strictly higher than the running one: 0.9.0 is below 1.0.0 in
    // the first round and equal in the second, and both end in upToDate.
    for (const QString &running : {u"1.0.0"_s, u"0.9.0"_s}) {
        serveFeed(older, key.sign(older), url, package);
        auto u = updater(running);
        u->checkForUpdates();
        ASSERT_TRUE(reach(*u, u"upToDate"_s)) << qPrintable(u->state());
        EXPECT_FALSE(u->canInstall());
    }
}

TEST_F(HostUpdaterTest, BytesOtherThanTheSignedOnesAreDiscarded)
{
    const QByteArray package = "the signed package";
    const QByteArray manifest =
        manifestText(u"1.2.0"_s, u"osvara-1.2.0.deb"_s, package.size(), sha256Hex(package));
    // Turns "the signed package" into "the Signed package". Both are 18 bytes, so the size cannot
    // tell them apart and only the digest can.
    const QByteArray sameSize = QByteArray("the signed package").replace('s', 'S');
    // The other bodies are one byte too long, cut to 5 bytes, and 65536 bytes where 18 were
    // signed. The manifest stays genuine, so the check reaches available and the failure has to
    // come from the download.
    const QByteArray served[] = {sameSize, package + "!", package.left(5), QByteArray(64 * 1024, 'x')};
    for (const QByteArray &bytes : served) {
        SCOPED_TRACE(bytes.left(20).constData());
        serveFeed(manifest, key.sign(manifest), server.url(u"/updates/package"_s).toString(), bytes);
        auto u = updater();
        u->checkForUpdates();
        ASSERT_TRUE(reach(*u, u"available"_s));
        u->download();
        ASSERT_TRUE(reach(*u, u"failed"_s)) << qPrintable(u->state());
        EXPECT_EQ(u->message(), u"The downloaded update could not be verified and was discarded."_s);
        EXPECT_TRUE(u->savedPackage().isEmpty());
        EXPECT_TRUE(saved().isEmpty()) << qPrintable(saved().join(u',')); // nor a part file
    }
}

TEST_F(HostUpdaterTest, ThePackageStreamsToDisk)
{
    // 96 MiB of "a" from the stand-in: the test never holds the package either.
    const qint64 size = 96LL * 1024 * 1024;
    // The digest is built from 96 pieces of 1 MiB, which equals the digest of the whole package
    // without ever holding it in memory.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray piece(1 << 20, 'a');
    for (qint64 i = 0; i < size / piece.size(); ++i)
        hash.addData(piece);
    const QByteArray manifest = manifestText(u"1.2.0"_s, u"osvara-1.2.0.deb"_s, size, hash.result().toHex());
    serveFeed(manifest, key.sign(manifest),
              server.url(u"/echo/bytes"_s).toString() + u"?n="_s + QString::number(size));
    auto u = updater();
    u->checkForUpdates();
    ASSERT_TRUE(reach(*u, u"available"_s));
    // Taken after the check has finished, so the growth measured below belongs to the download
    // alone.
    const qint64 baseline = residentBytes();
    qint64 peak = baseline;
    u->download();
    ASSERT_TRUE(test::waitFor(
        [&] {
            // Memory is sampled each time the condition is tried, because the peak falls during
            // the transfer and could be gone once the state changes.
            peak = std::max(peak, residentBytes());
            return u->state() != u"downloading"_s;
        },
        60000));
    ASSERT_EQ(u->state(), u"ready"_s) << qPrintable(u->message());
    EXPECT_EQ(QFileInfo(u->savedPackage()).size(), size);
    std::printf("update download 96 MiB: resident growth %lld KiB\n", (peak - baseline) / 1024);
    // The limit is a third of the 96 MiB package, so an updater that gathered the whole body in
    // memory before writing it would exceed it.
    EXPECT_LT(peak - baseline, 32LL * 1024 * 1024);
}

TEST_F(HostUpdaterTest, FeedAndPackageTravelOverHttpsOrStayOnThisComputer)
{
    const QByteArray package = "package";
    const QByteArray manifest =
        manifestText(u"1.2.0"_s, u"osvara-1.2.0.deb"_s, package.size(), sha256Hex(package));
    // A feed address off this computer over plain http is never asked.
    {
        HostUpdater u(QUrl(u"http://updates.osvara.example/feed.json"_s), key.publicKey, u"1.0.0"_s);
        u.setShowsDialog(false);
        ASSERT_TRUE(u.checkForUpdates());
        // Read with no wait in between: the address is refused inside checkForUpdates(), which
        // still returns true because the check did start and end with a result.
        EXPECT_EQ(u.state(), u"failed"_s);
    }
    // A package address off this computer over plain http is not offered.
    serveFeed(manifest, key.sign(manifest), u"http://updates.osvara.example/osvara-1.2.0.deb"_s, package);
    auto u = updater();
    u->checkForUpdates();
    // The manifest is properly signed and newer, and the address is not part of it, so the refusal
    // rests on the address alone.
    ASSERT_TRUE(reach(*u, u"failed"_s));
    EXPECT_FALSE(u->offeredManifest());
    u->dismiss();
    // A redirect of the package to such an address is not followed.
    QUrl redirect = server.url(u"/echo/redirect"_s);
    redirect.setQuery(u"to=http://updates.osvara.example/osvara-1.2.0.deb"_s);
    serveFeed(manifest, key.sign(manifest), redirect.toString(), package);
    u->checkForUpdates();
    // The first address is acceptable and the redirect shows only when it is requested, so the
    // offer is made and the failure comes with the download.
    ASSERT_TRUE(reach(*u, u"available"_s));
    u->download();
    ASSERT_TRUE(reach(*u, u"failed"_s));
    EXPECT_EQ(u->message(), u"The update could not be downloaded. Try again later."_s);
    EXPECT_TRUE(saved().isEmpty());
}

TEST_F(HostUpdaterTest, TheDialogShowsTheNotesAsPlainText)
{
    const QByteArray package = "package";
    const QByteArray manifest =
        manifestText(u"1.2.0"_s, u"osvara-1.2.0.deb"_s, package.size(), sha256Hex(package));
    // The notes travel beside the signed manifest, not in it. With its default format a QML Text
    // would detect this as rich text, so it could load the image and show a link.
    const QString notes =
        u"<img src=\"https://tracker.example/p.png\"><a href=\"https://evil.example\">Fix</a>"_s;
    serveFeed(manifest, key.sign(manifest), server.url(u"/updates/package"_s).toString(), package, notes);
    auto u = updater();
    u->setShowsDialog(true);
    u->checkForUpdates();
    ASSERT_TRUE(reach(*u, u"available"_s));
    ASSERT_NE(u->dialog(), nullptr);
    for (const char *name : {"updateTitle", "updateMessage"}) {
        const QObject *text = u->dialog()->findChild<QObject *>(QString::fromLatin1(name));
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(text->property("textFormat").toInt(), 0) << name; // Text.PlainText
    }
    const QObject *message = u->dialog()->findChild<QObject *>(u"updateMessage"_s);
    // The markup must appear letter for letter, neither interpreted nor stripped.
    EXPECT_TRUE(message->property("text").toString().endsWith(notes));
    u->dismiss();
}

TEST_F(HostUpdaterTest, UpToDateMissingAndUnreachableFeeds)
{
    // The feed offers the version that is already running, so there is nothing newer.
    serve("p", u"1.0.0"_s);
    auto u = updater();
    u->checkForUpdates();
    EXPECT_TRUE(reach(*u, u"upToDate"_s));
    u->dismiss();
    // The control request names no feed; the check that follows must end in failed and not pass
    // for upToDate.
    server.post(u"/__control/update-feed"_s, QJsonObject{});
    u->checkForUpdates();
    EXPECT_TRUE(reach(*u, u"failed"_s));
    u->dismiss();
    // Version 9 is newer than 1.0.0 and the signature is right, so the file address is what stands
    // in the way.
    const QByteArray manifest = manifestText(u"9"_s, u"passwd"_s, 1, sha256Hex("p"));
    serveFeed(manifest, key.sign(manifest), u"file:///etc/passwd"_s);
    u->checkForUpdates();
    EXPECT_TRUE(reach(*u, u"failed"_s));
    u->dismiss();
    server.stop();
    u->checkForUpdates();
    EXPECT_TRUE(reach(*u, u"failed"_s));
}

TEST_F(HostUpdaterTest, ADialogThatCannotBeMadeLeavesTheUpdaterIdle)
{
    serve("package");
    auto u = updater();
    u->setShowsDialog(true);
    // The QML names a type that does not exist, so the dialog cannot be created. The check must
    // then not start at all; otherwise the updater would stay busy with no window to dismiss it
    // from.
    u->setDialogQml("import QtQuick\nNoSuchType {}\n");
    EXPECT_FALSE(u->checkForUpdates());
    EXPECT_EQ(u->state(), u"idle"_s);
    EXPECT_TRUE(u->canCheckForUpdates());
    EXPECT_EQ(u->dialog(), nullptr);
    // The next check runs as usual once its window can be shown.
    u->setShowsDialog(false);
    EXPECT_TRUE(u->checkForUpdates());
    EXPECT_TRUE(reach(*u, u"available"_s));
}

} // namespace
