// Attachment access against the stand-in backend: pass-through, one request per attachment,
// the retry ladder, lifetimes and the expiry margin.
#include "dev_server_suite.h"
#include "feature/chat/model/access/attachment_access_resolver.h"
#include "wait.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

class AttachmentAccess : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        // The base class sets up first, before the server's address is read for the client.
        DevServerSuite::SetUp();
        client->setBaseUrl(server->url().toString());
        // The resolver reads the member at each call, so a test moves time simply by assigning to
        // now; until then time stands still.
        resolver.setClock([this] { return now; });
    }
    // The backend's access answer for an attachment id.
    void grant(const QString &id, QJsonObject fields)
    {
        fields.insert(u"id"_s, id);
        server->post(u"/__control/uploads/access"_s, fields);
    }
    // Counts the requests the backend recorded for this attachment's access path; each comparison
    // adds 0 or 1. The id must be spelled as the resolver sends it, so in lower case for a locator
    // such as ATT-7.
    int accessRequests(const QString &id)
    {
        int n = 0;
        for (const auto &r : server->get(u"/__control/requests"_s)[u"requests"_s].toArray())
            n += r[u"path"_s].toString() == u"/uploads/attachments/"_s + id + u"/access"_s;
        return n;
    }

    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    AttachmentAccessResolver resolver{client};
    QDateTime now = QDateTime::currentDateTime();
};

TEST_F(AttachmentAccess, OtherTextsPassThroughTrimmed)
{
    EXPECT_EQ(await(resolver.resolve(u"  https://cdn.test/a.png "_s)),
              std::optional<QString>(u"https://cdn.test/a.png"_s));
    EXPECT_EQ(await(resolver.resolve(u"/home/me/a.png"_s)), std::optional<QString>(u"/home/me/a.png"_s));
    // Blanks alone leave nothing to resolve and give no value, rather than an empty string.
    EXPECT_EQ(await(resolver.resolve(u"   "_s)), std::nullopt);
    // Three slashes mean an empty host and therefore no attachment id, so the text passes through
    // like any other.
    EXPECT_EQ(await(resolver.resolve(u"osvara-attachment:///name"_s)),
              std::optional<QString>(u"osvara-attachment:///name"_s));
    resolver.invalidate(u"https://cdn.test/a.png"_s); // ignored
    // The id is the host part in lower case; the file name after it plays no role.
    EXPECT_EQ(AttachmentAccessResolver::attachmentId(u"osvara-attachment://AbC-1/photo.png"_s),
              std::optional<QString>(u"abc-1"_s));
}

TEST_F(AttachmentAccess, TheThreeFormsShareOneRequestAndOneEntry)
{
    grant(u"att-7"_s, {{u"url"_s, u" https://dl.test/att-7 "_s}, {u"expiresIn"_s, 600}});
    // All three are started before the first await, so the later two find a request already
    // running. They differ in name and in the case of the id, yet mean the same attachment att-7.
    auto a = resolver.resolve(u"osvara-attachment://ATT-7/photo%20one.png"_s);
    auto b = resolver.resolve(u"osvara-attachment://att-7/playback"_s);
    auto c = resolver.resolve(u"osvara-attachment://att-7/original"_s, true); // joins the request in flight
    EXPECT_EQ(await(a), std::optional<QString>(u"https://dl.test/att-7"_s));
    EXPECT_EQ(await(b), await(a));
    EXPECT_EQ(await(c), await(a));
    EXPECT_EQ(accessRequests(u"att-7"_s), 1);
    // The name x was never resolved; the entry is found because it is stored by id alone. The
    // blanks around the granted address are gone.
    EXPECT_EQ(resolver.cachedUrl(u"osvara-attachment://att-7/x"_s),
              std::optional<QString>(u"https://dl.test/att-7"_s));
    (void)await(resolver.resolve(u"osvara-attachment://att-7/x"_s));
    EXPECT_EQ(accessRequests(u"att-7"_s), 1);
    // A forced refresh drops a usable entry and asks again.
    (void)await(resolver.resolve(u"osvara-attachment://att-7/x"_s, true));
    EXPECT_EQ(accessRequests(u"att-7"_s), 2);
    resolver.invalidate(u"osvara-attachment://att-7/x"_s);
    EXPECT_EQ(resolver.cachedUrl(u"osvara-attachment://att-7/x"_s), std::nullopt);
}

// A lifetime as the backend sends it and the whole seconds the resolver should make of it.
struct LifetimeCase {
    const char *name;
    QJsonValue expiresIn;
    int seconds;
};

class Lifetimes : public AttachmentAccess, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(Lifetimes, ExpiryAndTheThirtySecondMargin)
{
    const LifetimeCase &c = GetParam();
    QJsonObject g{{u"url"_s, u"https://dl.test/x"_s}};
    // An undefined value leaves the field out of the answer altogether, which is the "absent"
    // case.
    if (!c.expiresIn.isUndefined())
        g.insert(u"expiresIn"_s, c.expiresIn);
    grant(u"life"_s, g);
    const QDateTime start = now;
    ASSERT_TRUE(await(resolver.resolve(u"osvara-attachment://life/a"_s)).has_value());
    // With 120 seconds, the entry is still usable at 89, when 31 remain, and no longer at 90, when
    // exactly 30 remain. The margin includes its boundary.
    now = start.addSecs(c.seconds - 31);
    EXPECT_TRUE(resolver.cachedUrl(u"osvara-attachment://life/a"_s).has_value()) << c.name;
    now = start.addSecs(c.seconds - 30);
    EXPECT_FALSE(resolver.cachedUrl(u"osvara-attachment://life/a"_s).has_value()) << c.name;
}

// A number is cut to whole seconds, 59.9 to 59, and a text is accepted only as a whole number with
// blanks around it. Zero, negative, "59.9" as text and a missing field fall back to 3600. Tests
// are named by index because "real text" holds a space, which a test name may not.
INSTANTIATE_TEST_SUITE_P(Table, Lifetimes,
                         ::testing::Values(LifetimeCase{"number", 120, 120},
                                           LifetimeCase{"text", u" 120 "_s, 120},
                                           LifetimeCase{"real", 59.9, 59}, LifetimeCase{"zero", 0, 3600},
                                           LifetimeCase{"negative", -5, 3600},
                                           LifetimeCase{"real text", u"59.9"_s, 3600},
                                           LifetimeCase{"absent", QJsonValue(QJsonValue::Undefined), 3600}),
                         [](const auto &p) { return std::to_string(p.index); });

// A status the backend answers with and the number of requests expected before the resolver gives
// up.
struct LadderCase {
    int status;
    int attempts;
};

class Ladder : public AttachmentAccess, public ::testing::WithParamInterface<LadderCase> {};

TEST_P(Ladder, RetriesTransientStatusesThreeTimesInAll)
{
    // The grant would succeed, but the failure is set for five requests, more than the three
    // attempts allowed, so the resolver never reaches it.
    grant(u"lad"_s, {{u"url"_s, u"https://dl.test/lad"_s}});
    server->post(u"/__control/fail"_s, {{u"path"_s, u"/uploads/attachments/lad/access"_s},
                                        {u"status"_s, GetParam().status},
                                        {u"times"_s, 5}});
    EXPECT_EQ(await(resolver.resolve(u"osvara-attachment://lad/a"_s)), std::nullopt);
    EXPECT_EQ(accessRequests(u"lad"_s), GetParam().attempts);
}

// 404, 429 and 503 are tried three times; 401 and 403 end the resolve after a single request.
INSTANTIATE_TEST_SUITE_P(Table, Ladder,
                         ::testing::Values(LadderCase{404, 3}, LadderCase{429, 3}, LadderCase{503, 3},
                                           LadderCase{401, 1}, LadderCase{403, 1}),
                         [](const auto &p) { return std::to_string(p.param.status); });

TEST_F(AttachmentAccess, ATransientFailureThenSuccessIsCached)
{
    grant(u"flaky"_s, {{u"url"_s, u"https://dl.test/flaky"_s}});
    // No "times" is given, and the failure covers one request only: the second attempt gets the
    // granted address, which makes two requests in all.
    server->post(u"/__control/fail"_s,
                 {{u"path"_s, u"/uploads/attachments/flaky/access"_s}, {u"status"_s, 503}});
    EXPECT_EQ(await(resolver.resolve(u"osvara-attachment://flaky/a"_s)),
              std::optional<QString>(u"https://dl.test/flaky"_s));
    EXPECT_EQ(accessRequests(u"flaky"_s), 2);
}

TEST_F(AttachmentAccess, MissingUrlGivesNoneAfterOneAttempt)
{
    // An address of blanks counts as missing. The answer itself succeeded, so it is not retried
    // like a transient status.
    grant(u"nourl"_s, {{u"url"_s, u"  "_s}});
    EXPECT_EQ(await(resolver.resolve(u"osvara-attachment://nourl/a"_s)), std::nullopt);
    EXPECT_EQ(accessRequests(u"nourl"_s), 1);
    // Nothing is cached: the next resolve asks again.
    (void)await(resolver.resolve(u"osvara-attachment://nourl/a"_s));
    EXPECT_EQ(accessRequests(u"nourl"_s), 2);
}

TEST_F(AttachmentAccess, InvalidateDoesNotCancelTheRequestInFlight)
{
    grant(u"slow"_s, {{u"url"_s, u"https://dl.test/slow"_s}});
    // Only a delay is set and no error, which keeps the request running while invalidate is
    // called.
    server->post(u"/__control/fail"_s,
                 {{u"path"_s, u"/uploads/attachments/slow/access"_s}, {u"delayMs"_s, 300}});
    auto pending = resolver.resolve(u"osvara-attachment://slow/a"_s);
    resolver.invalidate(u"osvara-attachment://slow/a"_s);
    EXPECT_EQ(await(pending), std::optional<QString>(u"https://dl.test/slow"_s));
    // Invalidate removes what is stored at that moment; the answer arriving afterwards is still
    // stored, and is found under another file name too.
    EXPECT_EQ(resolver.cachedUrl(u"osvara-attachment://slow/b"_s),
              std::optional<QString>(u"https://dl.test/slow"_s));
}

} // namespace
