#include "canned_image_network.h"
#include "feature/chat/view/remote_image_cache.h"
#include "wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::chat::RemoteImageCache;

namespace {

class ImageCache : public ::testing::Test {
protected:
    void SetUp() override { RemoteImageCache::instance().setNetwork(&network); }
    void TearDown() override { RemoteImageCache::instance().setNetwork(nullptr); }
    osvara::test::CannedImageNetwork network;
};

TEST_F(ImageCache, OnlyWebAddressesAreFetchedAndEachOnce)
{
    auto &cache = RemoteImageCache::instance();
    for (const QString &url : {u"file:///etc/passwd"_s, u"data:image/png;base64,AAAA"_s, u"relative.png"_s,
                               u"https:///nohost.png"_s})
        EXPECT_EQ(cache.request(url), RemoteImageCache::State::Failed) << url.toStdString();
    EXPECT_EQ(network.requests, 0);

    QSignalSpy finished(&cache, &RemoteImageCache::finished);
    const QString url = u"https://cache.test/wide.png"_s;
    EXPECT_EQ(cache.request(url), RemoteImageCache::State::Loading);
    const quint64 loading = cache.version(url);
    EXPECT_EQ(cache.request(url), RemoteImageCache::State::Loading);
    ASSERT_TRUE(osvara::test::waitFor([&] { return cache.state(url) == RemoteImageCache::State::Ready; }));
    EXPECT_EQ(network.requests, 1);
    EXPECT_EQ(cache.image(url).size(), QSize(400, 100));
    EXPECT_NE(cache.version(url), loading);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toString(), url);
}

TEST_F(ImageCache, KeepsABoundedNumberOfEntries)
{
    auto &cache = RemoteImageCache::instance();
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::white);
    for (int i = 0; i < RemoteImageCache::keepAtMost + 50; ++i)
        cache.insert(u"https://many.test/%1.png"_s.arg(i), pixel);
    EXPECT_EQ(cache.state(u"https://many.test/0.png"_s), RemoteImageCache::State::Failed);
    EXPECT_TRUE(cache.image(u"https://many.test/0.png"_s).isNull());
    const QString last = u"https://many.test/%1.png"_s.arg(RemoteImageCache::keepAtMost + 49);
    EXPECT_EQ(cache.state(last), RemoteImageCache::State::Ready);
}

} // namespace
