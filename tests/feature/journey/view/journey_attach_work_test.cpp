// The "Link work" dialog's controller over the route-table transport: pages of chats with the
// folders replaced, which rows ask first and what each answer sends, the two failure texts, and
// nothing after the dialog has gone.
#include "feature/journey/view/journey_attach_work_controller.h"
#include "feature/journey/view/journey_page_controller.h"
#include "route_fake_transport.h"
#include "wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::journey;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;

namespace {

// Canned replies drive the real controllers, and the tests look at three things: the dialog's
// state and rows, the signals it emits, and the log of requests. The fixture loads the journey
// first, because a dialog is built on a loaded JourneyController, and then opens a dialog that
// reads its first page. Replies come in asynchronously, so a test waits for a condition before it
// checks the outcome. Failure replies are put in place after opening, so that the first page is
// there to be kept.
constexpr const char *kAttachSummary =
    R"({"data":{"enabled":true,"today":"2026-03-11","goals":[{"id":"g1","title":"Launch my clothing brand","status":"active"}]}})";
// The second chat has no title and belongs to another goal, which covers the placeholder title,
// the note and the question before moving. A nextOffset of 20 means that more chats can be loaded.
constexpr const char *kFirstPage =
    R"({"data":{"chats":[{"id":"c1","title":"Pricing research","assigned":false},{"id":"c2","assigned":true}],
        "folders":[{"id":"f1","title":"Brand"}],"nextOffset":20}})";
// The null nextOffset ends the paging. The folder differs from the first page's, so replacing can
// be told from appending.
constexpr const char *kSecondPage =
    R"({"data":{"chats":[{"id":"c3","title":"Logo ideas"}],"folders":[{"id":"f2","title":"Shop"}],"nextOffset":null}})";

class JourneyAttachWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(kAttachSummary);
        // The route table is keyed by method and path, and both pages share one path, so the
        // offset has to be told apart here. Returning nullopt leaves other requests to the table.
        fake.transport->responder = [this](const core::HttpRequest &r) -> std::optional<test::RouteReply> {
            if (r.path != u"/journey/goals/g1/sources"_s)
                return std::nullopt;
            return test::RouteReply::json(r.query.queryItemValue(u"offset"_s) == u"20"_s ? kSecondPage
                                                                                         : kFirstPage);
        };
        // These counts fill the folder question: 4 chats to link and 1 skipped.
        fake.transport->routes[u"GET /journey/goals/g1/folders/f1"_s] =
            test::RouteReply::json(R"({"data":{"count":4,"skipped":1}})");
        JourneyController::Services s;
        s.repository = std::make_shared<JourneyRepository>(fake.client);
        s.userId = u"u1"_s;
        journey = std::make_unique<JourneyController>(std::move(s));
        auto loaded = journey->load();
        ASSERT_TRUE(waitFor([&] { return loaded.isFinished(); }));
    }

    // A dialog for g1 that has read its first page.
    std::unique_ptr<JourneyAttachWorkController> opened()
    {
        auto c = std::make_unique<JourneyAttachWorkController>(journey.get(), u"g1"_s, u"Launch"_s);
        c->start();
        // The row count is needed beside busy, so that a dialog which hasn't filled its list
        // doesn't pass as opened. EXPECT is used because a fatal ASSERT can't be used in a
        // function that returns a value.
        EXPECT_TRUE(waitFor([&] { return !c->state().busy && c->chats()->rows().size() == 2; }));
        return c;
    }

    // Counts every request that isn't a GET, so reading pages or folder counts doesn't disturb a
    // check that nothing was sent.
    qsizetype changes() const
    {
        qsizetype n = 0;
        for (const auto &r : fake.transport->requests)
            n += r.method != "GET" ? 1 : 0;
        return n;
    }

    static QStringList ids(const shared::NamedRowsModel *m)
    {
        QStringList out;
        for (const auto &r : m->rows())
            out << r.id;
        return out;
    }

    // Declared before the journey so that it is destroyed after it; the journey's repository uses
    // this client.
    test::RouteFakeClient fake;
    std::unique_ptr<JourneyController> journey;
};

TEST_F(JourneyAttachWork, MoreChatsAppendsTheNextPageAndReplacesTheFolders)
{
    auto c = opened();
    EXPECT_EQ(fake.transport->count(u"GET /journey/goals/g1/sources"_s), 1);
    // A second start() must not read again, or the list would be fetched twice.
    c->start();
    EXPECT_EQ(fake.transport->count(u"GET /journey/goals/g1/sources"_s), 1) << "read once when it opens";
    EXPECT_EQ(fake.transport->requests.back().query.queryItemValue(u"offset"_s), u"0"_s);
    const auto &rows = c->chats()->rows();
    EXPECT_EQ(rows.at(1).values.value(u"title"_s).toString(), u"Untitled work"_s);
    EXPECT_EQ(rows.at(1).values.value(u"note"_s).toString(), u"Linked to another goal"_s);
    EXPECT_TRUE(rows.at(0).values.value(u"note"_s).toString().isEmpty());
    EXPECT_TRUE(c->state().showMoreChats);
    EXPECT_TRUE(c->state().hasFolders);
    EXPECT_FALSE(c->state().foldersExpanded);
    c->toggleFolders();
    EXPECT_TRUE(c->state().foldersExpanded);

    // The next page is asked for with offset 20 from the first reply. Its chats go after the
    // listed ones, while its folders take the place of f1.
    c->loadMore();
    ASSERT_TRUE(waitFor([&] { return c->chats()->rows().size() == 3 && !c->state().busy; }));
    EXPECT_EQ(ids(c->chats()), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s}));
    EXPECT_EQ(ids(c->folders()), (QStringList{u"f2"_s}));
    // With nextOffset null there is nothing more to load, and three listed chats rule out the
    // empty text.
    EXPECT_FALSE(c->state().showMoreChats);
    EXPECT_FALSE(c->state().showNoChats);
}

// One row of the dialog and what attaching it should lead to. The title also steers the test: with
// an empty one the question part is skipped, and so text and button are unused.
struct AttachCase {
    const char *name;
    QString id;
    bool folder;
    // Empty: linked at once, without a question.
    QString title;
    QString text;
    QString button;
    QString route; // what the confirmation sends
};

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class JourneyAttachRows : public JourneyAttachWork, public ::testing::WithParamInterface<AttachCase> {};

TEST_P(JourneyAttachRows, AskWhenTheRowNeedsItAndSendOnlyAfterYes)
{
    const AttachCase &k = GetParam();
    auto c = opened();
    // The spies are made before attach(), since a spy records only what is emitted after it
    // exists.
    QSignalSpy asked(c.get(), &JourneyAttachWorkController::confirmRequested);
    QSignalSpy attached(c.get(), &JourneyAttachWorkController::attached);

    if (!k.title.isEmpty()) {
        c->attach(k.id, k.folder);
        // The question may come later than the call: for a folder its counts have to be read
        // first.
        ASSERT_TRUE(waitFor([&] { return asked.size() == 1; }));
        EXPECT_EQ(asked.at(0).at(0).toString(), k.title);
        EXPECT_EQ(asked.at(0).at(1).toString(), k.text);
        EXPECT_EQ(asked.at(0).at(2).toString(), k.button);
        // The dialog stays busy for as long as the question is open, and the answer no has to free
        // it again.
        EXPECT_TRUE(c->state().busy);
        c->confirm(false);
        EXPECT_FALSE(c->state().busy) << "cancelling leaves the dialog open and not busy";
        EXPECT_EQ(changes(), 0) << "cancelling sends nothing";
        EXPECT_EQ(attached.size(), 0);
    }

    // After a no, the same row asks again, which is why the second wait is for two questions. A
    // free chat comes here directly and is linked without any.
    c->attach(k.id, k.folder);
    if (!k.title.isEmpty()) {
        ASSERT_TRUE(waitFor([&] { return asked.size() == 2; }));
        c->confirm(true);
    }
    ASSERT_TRUE(waitFor([&] { return attached.size() == 1; }));
    // Exactly one change in the whole test shows that the refused round sent nothing and the
    // accepted one sent nothing twice.
    EXPECT_EQ(changes(), 1);
    const auto it = std::find_if(fake.transport->requests.begin(), fake.transport->requests.end(),
                                 [](const auto &r) { return r.method != "GET"; });
    EXPECT_EQ(test::RouteFakeTransport::routeOf(*it), k.route);
    // A chat's route names only the chat, so the goal travels in the body. A folder's route
    // already holds both ids.
    if (!k.folder)
        EXPECT_EQ(it->json->toObject().value(u"goalId"_s).toString(), u"g1"_s);
    else
        EXPECT_FALSE(it->json.has_value()) << "a folder is linked without a body";
}

// The assigned chat c2 has no title, so its question uses the placeholder shown in the list. The
// folder's text takes 4 and 1 from the counts reply and the name Brand from the first page.
INSTANTIATE_TEST_SUITE_P(
    Rows, JourneyAttachRows,
    ::testing::Values(
        AttachCase{"freeChat", u"c1"_s, false, {}, {}, {}, u"PATCH /journey/conversations/c1"_s},
        AttachCase{"assignedChat", u"c2"_s, false, u"Move this chat?"_s,
                   u"Move \u201cUntitled work\u201d from its current goal to this goal?"_s, u"Move chat"_s,
                   u"PATCH /journey/conversations/c2"_s},
        AttachCase{"folder", u"f1"_s, true, u"Link folder chats?"_s,
                   u"Link 4 current chats from \u201cBrand\u201d? 1 chats assigned to other goals will be "
                   u"skipped. Future chats won\u2019t be linked automatically."_s,
                   u"Link current chats"_s, u"POST /journey/goals/g1/folders/f1"_s}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(JourneyAttachWork, FailuresSaySoAndKeepWhatWasListed)
{
    auto c = opened();
    // The reply is set after opened(), and only the PATCH fails, so the error belongs to the
    // linking and not to the list.
    fake.transport->routes[u"PATCH /journey/conversations/c1"_s] = test::RouteReply::json("{}", 500);
    QSignalSpy attached(c.get(), &JourneyAttachWorkController::attached);
    c->attach(u"c1"_s, false);
    ASSERT_TRUE(waitFor([&] { return !c->state().busy && !c->state().error.isEmpty(); }));
    EXPECT_EQ(c->state().error, u"Couldn\u2019t attach this work. Try again."_s);
    EXPECT_EQ(attached.size(), 0) << "the dialog stays open";

    // Here the counts can't be read, so the attempt ends before a question is asked and no POST
    // goes out. The text is the same as for a failed link.
    fake.transport->routes[u"GET /journey/goals/g1/folders/f1"_s] =
        test::RouteReply::fail(core::HttpErrorKind::receiveTimeout);
    c->attach(u"f1"_s, true);
    ASSERT_TRUE(waitFor([&] { return !c->state().busy; }));
    EXPECT_EQ(c->state().error, u"Couldn\u2019t attach this work. Try again."_s);
    EXPECT_EQ(fake.transport->count(u"POST /journey/goals/g1/folders/f1"_s), 0);

    // The new responder answers every request with 503, so the retry can't get a page from the old
    // one.
    fake.transport->responder = [](const core::HttpRequest &) -> std::optional<test::RouteReply> {
        return test::RouteReply::json("{}", 503);
    };
    // retry() reads the list again, so its failure shows the loading text in place of the linking
    // one.
    c->retry();
    ASSERT_TRUE(waitFor([&] { return !c->state().busy; }));
    EXPECT_EQ(c->state().error, u"Couldn\u2019t load your work. Try again."_s);
    EXPECT_EQ(c->chats()->rows().size(), 2) << "what was listed stays";
}

TEST_F(JourneyAttachWork, NothingChangesAfterTheDialogHasGoneAndARefusedIdIsNotSent)
{
    auto c = std::make_unique<JourneyAttachWorkController>(journey.get(), u"g1"_s, u"Launch"_s);
    // Holding the replies keeps the first read under way, so the dialog can go between the request
    // and its answer.
    fake.transport->hold = true;
    c->start();
    ASSERT_EQ(fake.transport->held.size(), 1u);
    c->dialogGone();
    fake.transport->release();
    // Gives queued work a chance to run, so that a late change would show before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(c->chats()->rows().isEmpty());
    // Busy was set by start() and stays set, because the late reply no longer reaches the state.
    EXPECT_TRUE(c->state().busy) << "a gone dialog is not touched";
    fake.transport->hold = false;

    // The id ".." would act as a parent step inside a request path. It is refused before sending,
    // so the request count stays the same while the dialog shows the usual loading failure.
    const qsizetype before = fake.transport->requests.size();
    JourneyAttachWorkController refused(journey.get(), u".."_s, u"Bad"_s);
    refused.start();
    ASSERT_TRUE(waitFor([&] { return !refused.state().busy; }));
    EXPECT_EQ(refused.state().error, u"Couldn\u2019t load your work. Try again."_s);
    EXPECT_EQ(fake.transport->requests.size(), before) << "the refused id never left";
}

TEST_F(JourneyAttachWork, ThePageHandsOutOneDialogAtATime)
{
    JourneyPageController::Services s;
    s.journey = journey.get();
    JourneyPageController page(std::move(s));
    QSignalSpy requested(&page, &JourneyPageController::attachWorkRequested);
    page.goalAction(u"g1"_s, u"link"_s);
    ASSERT_EQ(requested.size(), 1);
    // The title comes from the loaded summary, looked up by the goal's id; the dialog below gets
    // the same one.
    EXPECT_EQ(requested.at(0).at(1).toString(), u"Launch my clothing brand"_s);
    // The page keeps ownership, and the QPointer turns null once the dialog is deleted, so the
    // test can watch it without holding it alive.
    QPointer<JourneyAttachWorkController> first = page.newAttachWork(u"g1"_s);
    EXPECT_EQ(first->goalTitle(), u"Launch my clothing brand"_s);
    // Handing out a second dialog, even for the same goal, lets go of the first.
    page.newAttachWork(u"g1"_s);
    ASSERT_TRUE(waitFor([&] {
        // An object given to deleteLater() waits for a DeferredDelete event, which plain event
        // processing can leave pending, so those events are sent explicitly on each round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
}

} // namespace
