// Link normalisation, the batched lookup and the store's cells, counts and pruning.
#include "dev_server.h"
#include "feature/chat/model/link/link_metadata_repository.h"
#include "feature/chat/model/link/link_metadata_store.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// An expected value of nullopt means the input must be refused, which differs from an empty text.
struct NormCase {
    QString input;
    std::optional<QString> expected;
};

class Normalize : public ::testing::TestWithParam<NormCase> {};

TEST_P(Normalize, CanonicalFormOrNone)
{
    EXPECT_EQ(normalizeLinkUrl(GetParam().input), GetParam().expected) << GetParam().input.toStdString();
}

// Scheme and host are lowercased, surrounding spaces and the fragment are dropped, and the path
// and query keep their case. A port goes only when it is the scheme's default: 443 for https and
// 80 for http vanish, 8080 stays. An empty path becomes "/", so both spellings of a site's root
// share one key. Other schemes, relative paths, plain text and links with a user name or password
// give none.
INSTANTIATE_TEST_SUITE_P(Table, Normalize,
                         ::testing::Values(NormCase{u"  HTTPS://Example.COM:443/a/B?q=1#frag "_s,
                                                    u"https://example.com/a/B?q=1"_s},
                                           NormCase{u"http://example.com:80"_s, u"http://example.com/"_s},
                                           NormCase{u"http://example.com:8080/x"_s,
                                                    u"http://example.com:8080/x"_s},
                                           NormCase{u"https://example.com"_s, u"https://example.com/"_s},
                                           NormCase{u"ftp://example.com/file"_s, std::nullopt},
                                           NormCase{u"mailto:someone@example.com"_s, std::nullopt},
                                           NormCase{u"/relative/path"_s, std::nullopt},
                                           NormCase{u"https://user:pw@example.com/"_s, std::nullopt},
                                           NormCase{u"not a url"_s, std::nullopt}));

// A repository that records batches and answers when the test says so.
class FakeRepository : public LinkMetadataRepository {
public:
    // The null client is enough because resolve() is overridden below and does not touch it.
    FakeRepository() : LinkMetadataRepository(nullptr) {}
    QList<QStringList> batches;
    // Runs in step with batches: the promise at an index answers the links recorded at the same
    // index.
    QList<core::Promise<osvara::core::RestOutcome<QList<LinkMetadata>>>> pending;
    core::Future<osvara::core::RestOutcome<QList<LinkMetadata>>> resolve(const QStringList &links) override
    {
        batches.append(links);
        pending.append(core::Promise<osvara::core::RestOutcome<QList<LinkMetadata>>>());
        return pending.last().future();
    }
    void answer(int index, QList<LinkMetadata> items) { pending[index].resolve(items); }
    // Fails the lookup as a whole, as opposed to answer() with a list that merely lacks some
    // links.
    void failBatch(int index)
    {
        osvara::core::RestFailure f;
        f.other.category = u"network"_s;
        pending[index].resolve(core::unexpected(f));
    }
};

class LinkStore : public ::testing::Test {
protected:
    // Declared before the store because members are initialised in order and the store takes this
    // pointer. The test keeps its own share to inspect batches and answer them.
    std::shared_ptr<FakeRepository> repo = std::make_shared<FakeRepository>();
    LinkMetadataStore store{repo};
};

TEST_F(LinkStore, BatchesOfTwentyAndNoRepeats)
{
    // 25 different links make one batch of 20 and one of 5; the repeat and the ftp link below must
    // add nothing to either.
    for (int i = 0; i < 25; ++i)
        store.request(u"https://site%1.test/page"_s.arg(i));
    store.request(u"https://site0.test/page"_s); // already pending
    store.request(u"ftp://site.test/x"_s);       // never looked up
    // Batches are not expected to be there as soon as request() returns, so the test waits for
    // them.
    ASSERT_TRUE(test::waitFor([&] { return repo->batches.size() == 2; }));
    EXPECT_EQ(repo->batches[0].size(), 20);
    EXPECT_EQ(repo->batches[1].size(), 5);
    EXPECT_EQ(repo->batches[0].first(), u"https://site0.test/page"_s);

    // In flight: asking again sends nothing.
    store.request(u"https://SITE0.test:443/page#x"_s);
    auto cell = store.watch(u"https://site0.test/page"_s);
    int changes = 0;
    // The cell is its own context object, so the connection ends with the cell. The counter shows
    // that one answer gives one signal.
    QObject::connect(cell.get(), &LinkMetadataCell::changed, cell.get(), [&changes] { ++changes; });
    // The answer names the link in another case and with a fragment; it still fills the cell.
    repo->answer(0, {LinkMetadata{u"HTTPS://Site0.test/page#top"_s, u"Zero"_s, std::nullopt}});
    ASSERT_TRUE(cell->value().has_value());
    EXPECT_EQ(cell->value()->title, u"Zero"_s);
    EXPECT_EQ(changes, 1);
    // Filled: never looked up again. Not found: asked again on the next request.
    store.request(u"https://site0.test/page"_s);
    // site1 was in the answered batch but not in its answer, so it may be asked for again, and the
    // new batch must hold it alone.
    store.request(u"https://site1.test/page"_s);
    ASSERT_TRUE(test::waitFor([&] { return repo->batches.size() == 3; }));
    EXPECT_EQ(repo->batches[2], QStringList{u"https://site1.test/page"_s});
}

TEST_F(LinkStore, AFailedLookupCanBeRequestedAgain)
{
    store.request(u"https://a.test/"_s);
    ASSERT_TRUE(test::waitFor([&] { return repo->batches.size() == 1; }));
    repo->failBatch(0);
    // A failure leaves the cell empty and clears the pending mark, otherwise the next request
    // would be swallowed and no second batch would come.
    EXPECT_FALSE(store.watch(u"https://a.test/"_s)->value().has_value());
    store.request(u"https://a.test/"_s);
    ASSERT_TRUE(test::waitFor([&] { return repo->batches.size() == 2; }));
}

TEST_F(LinkStore, PruningDropsTheOldestFreeCellsAndKeepsRetainedOnes)
{
    QDateTime now = QDateTime::currentDateTime();
    // The clock captures now by reference, so moving the variable moves the store's time. Stepping
    // a second per link gives every cell a distinct access time and a definite pruning order.
    store.setClock([&now] { return now; });
    store.retain(u"https://kept.test/"_s); // the oldest access of all
    now = now.addSecs(1);
    // Holding the first cell keeps it alive after the store drops it, so its address cannot be
    // reused and the pointer comparison at the end is meaningful.
    std::shared_ptr<LinkMetadataCell> first;
    for (int i = 1; i <= 500; ++i) {
        now = now.addSecs(1);
        auto c = store.watch(u"https://w%1.test/"_s.arg(i));
        if (i == 1)
            first = c;
    }
    // 501 cells at the last watch: the 100 least recently used free ones went.
    EXPECT_EQ(store.cellCount(), 401);
    // Its access is the oldest, so only being retained saves it. The 100 removed are therefore w1
    // to w100, and w101 is the oldest free cell left.
    EXPECT_TRUE(store.hasCell(u"https://kept.test/"_s));
    EXPECT_FALSE(store.hasCell(u"https://w1.test/"_s));
    EXPECT_FALSE(store.hasCell(u"https://w100.test/"_s));
    EXPECT_TRUE(store.hasCell(u"https://w101.test/"_s));
    // Watching a pruned link gives a new, empty cell.
    EXPECT_NE(store.watch(u"https://w1.test/"_s), first);
    store.release(u"https://kept.test/"_s);
}

class LinkRepositoryDevServer : public ::testing::Test {};

TEST_F(LinkRepositoryDevServer, ItemsAreReadAndIconsResolvedAgainstTheBackend)
{
    test::DevServer server;
    ASSERT_TRUE(server.start());
    auto client = std::make_shared<core::HttpClient>();
    client->setBaseUrl(server.url().toString());
    LinkMetadataRepository repository(client);
    // Of the two links asked for, one comes back: an unknown link is absent from the list and does
    // not fail the batch.
    const auto result = test::await(repository.resolve({u"https://a.test/x"_s, u"https://missing.test/"_s}));
    ASSERT_TRUE(result.hasValue());
    ASSERT_EQ(result.value().size(), 1);
    EXPECT_EQ(result.value().first().title, u"Title of a.test"_s);
    // The expected address is built from server.url(), so the check holds whatever address the
    // server was started on.
    EXPECT_EQ(result.value().first().iconUrl,
              std::optional<QString>(server.url(u"/icons/a.test.png"_s).toString()));
    EXPECT_TRUE(test::await(repository.resolve({})).value().isEmpty());
}

TEST(LinkMetadataRecord, EmptyIconGivesNoneAndAbsoluteStays)
{
    // The second argument is the base for relative icons. A blank icon must give none and not
    // resolve to the base itself, and the link is trimmed.
    const auto a =
        LinkMetadata::fromJson({{u"url"_s, u" https://a/ "_s}, {u"iconUrl"_s, u" "_s}}, u"http://b.test"_s);
    EXPECT_EQ(a.url, u"https://a/"_s);
    EXPECT_FALSE(a.iconUrl.has_value());
    const auto b = LinkMetadata::fromJson({{u"iconUrl"_s, u"https://cdn.test/i.png"_s}}, u"http://b.test"_s);
    EXPECT_EQ(b.iconUrl, std::optional<QString>(u"https://cdn.test/i.png"_s));
}

} // namespace
