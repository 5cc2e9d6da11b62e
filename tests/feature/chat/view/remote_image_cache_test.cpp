/*
 * Checks the shared image cache from three sides: which addresses it agrees to fetch, how large a
 * picture it keeps and how many entries it holds. A request answers with a state at once and the
 * picture arrives later, so the tests poll that state before they read the image. All of them talk
 * to one instance that outlives each test, so they use different addresses, and whoever lends it a
 * network takes it away again at the end. Direct inserts need no network at all.
 */
#include "canned_image_network.h"
#include "dev_server.h"
#include "feature/chat/view/remote_image_cache.h"
#include "wait.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::chat::RemoteImageCache;

namespace {

class ImageCache : public ::testing::Test {
protected:
    void SetUp() override { RemoteImageCache::instance().setNetwork(&network); }
    // The cache outlives the fixture, so it must let go of the network before that member is
    // destroyed.
    void TearDown() override { RemoteImageCache::instance().setNetwork(nullptr); }
    osvara::test::CannedImageNetwork network;
};

TEST_F(ImageCache, OnlyWebAddressesAreFetchedAndEachOnce)
{
    auto &cache = RemoteImageCache::instance();
    // These are refused on the spot, among them plain http to a named host and to a numeric one.
    // The count after the loop shows that no request went out for them.
    for (const QString &url :
         {u"file:///etc/passwd"_s, u"data:image/png;base64,AAAA"_s, u"relative.png"_s,
          u"https:///nohost.png"_s, u"http://tracker.test/pixel.png"_s, u"http://192.168.0.9/pixel.png"_s})
        EXPECT_EQ(cache.request(url), RemoteImageCache::State::Failed) << url.toStdString();
    EXPECT_EQ(network.requests, 0);

    QSignalSpy finished(&cache, &RemoteImageCache::finished);
    const QString url = u"https://cache.test/wide.png"_s;
    EXPECT_EQ(cache.request(url), RemoteImageCache::State::Loading);
    const quint64 loading = cache.version(url);
    // A second request joins the load under way; if it started its own, the count below would be
    // 2.
    EXPECT_EQ(cache.request(url), RemoteImageCache::State::Loading);
    ASSERT_TRUE(osvara::test::waitFor([&] { return cache.state(url) == RemoteImageCache::State::Ready; }));
    EXPECT_EQ(network.requests, 1);
    EXPECT_EQ(cache.image(url).size(), QSize(400, 100));
    // The version differs between loading and ready, so a reader holding the old number can tell
    // that the content changed.
    EXPECT_NE(cache.version(url), loading);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toString(), url);
}

TEST(ImageCacheLimit, APictureAboveTwentyMebibytesIsNotKept)
{
    osvara::test::DevServer server;
    ASSERT_TRUE(server.start());
    QNetworkAccessManager network;
    auto &cache = RemoteImageCache::instance();
    cache.setNetwork(&network);
    // Binary PPM: a 17-byte header and 3 bytes a pixel; 2048 by 3413 is just below the cap, one row
    // more is above it.
    const QString below = server.url(u"/echo/image"_s).toString() + u"?w=2048&h=3413"_s;
    const QString above = server.url(u"/echo/image"_s).toString() + u"?w=2048&h=3414"_s;
    // The smaller file is 20,969,489 bytes and the larger 20,975,633, on either side of
    // 20,971,520. If the limit changes, these two checks fail first and point at the sizes.
    ASSERT_LE(17 + 2048 * 3413 * 3, RemoteImageCache::maxBytes);
    ASSERT_GT(17 + 2048 * 3414 * 3, RemoteImageCache::maxBytes);
    for (const QString &url : {below, above})
        cache.request(url);
    const bool settled = osvara::test::waitFor(
        [&] {
            return cache.state(below) != RemoteImageCache::State::Loading &&
                   cache.state(above) != RemoteImageCache::State::Loading;
        },
        20000);
    // Detached before the assertion, which may return early and destroy the manager while the
    // cache still points at it.
    cache.setNetwork(nullptr);
    ASSERT_TRUE(settled);
    EXPECT_EQ(cache.state(below), RemoteImageCache::State::Ready);
    EXPECT_EQ(cache.image(below).size(), QSize(2048, 3413));
    EXPECT_EQ(cache.state(above), RemoteImageCache::State::Failed);
    EXPECT_TRUE(cache.image(above).isNull());
}

TEST_F(ImageCache, KeepsABoundedNumberOfEntries)
{
    auto &cache = RemoteImageCache::instance();
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::white);
    // Fifty more than the limit, so the earliest go: entry 0 reads as Failed with a null image,
    // while the last one stays.
    for (int i = 0; i < RemoteImageCache::keepAtMost + 50; ++i)
        cache.insert(u"https://many.test/%1.png"_s.arg(i), pixel);
    EXPECT_EQ(cache.state(u"https://many.test/0.png"_s), RemoteImageCache::State::Failed);
    EXPECT_TRUE(cache.image(u"https://many.test/0.png"_s).isNull());
    const QString last = u"https://many.test/%1.png"_s.arg(RemoteImageCache::keepAtMost + 49);
    EXPECT_EQ(cache.state(last), RemoteImageCache::State::Ready);
}

} // namespace
