// The controller over a fake task service: pages read from flattened envelopes, the error text of
// a failed reply in each form, errors of the REST layer caught by actions only, and a viewed run
// clearing its two delivered events only when the backend accepted it.
#include "fake_scheduled_tasks_service.h"
#include "feature/scheduledTasks/controller/scheduled_tasks_controller.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

using test::await;
using test::FakeScheduledTasksService;

// Tests queue replies in `fake`, call the controller, then look at the result, at `fake->calls`
// for what was sent and at `cleared` for the notification keys. No network is involved, so each
// outcome follows from the queued JSON.
class ScheduledTasksControllerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeScheduledTasksService> fake = std::make_shared<FakeScheduledTasksService>();
    QStringList cleared;
    ScheduledTasksController controller{fake, [this](const QString &key) {
                                            cleared.append(key);
                                            return core::Future<core::Done>::ready(core::Done{});
                                        }};
    // Appends to the end of the queue, so a reply has to be added before the controller call that
    // should read it.
    void reply(const char *json) { fake->replies.push_back(FakeScheduledTasksService::envelope(json)); }
};

TEST_F(ScheduledTasksControllerTest, ReadsTaskPagesAndSkipsItemsThatAreNoObjects)
{
    // The bare 7 is dropped without failing the page, which moves "t2" to index 1. The cursor "
    // c2 " is trimmed to "c2".
    reply(R"({"statusCode":200,"data":[{"id":"t1","name":"A"},7,{"id":"t2"}],"nextCursor":"  c2 "})");
    const auto page = await(controller.loadTasks(u"c1"_s));
    ASSERT_TRUE(page.hasValue());
    ASSERT_EQ(page->tasks.size(), 2);
    EXPECT_EQ(page->tasks[1].id, u"t2"_s);
    EXPECT_EQ(page->nextCursor, u"c2"_s);
    EXPECT_FALSE(page->error);
    EXPECT_EQ(fake->calls.back().args, QStringList{u"c1"_s});

    // Data that is an object where a list is expected reads as an empty page, not as an error,
    // because the status is a success.
    reply(R"({"statusCode":200,"data":{"items":[]}})");
    const auto odd = await(controller.loadTasks());
    EXPECT_TRUE(odd->tasks.isEmpty());
    EXPECT_FALSE(odd->nextCursor);
    EXPECT_FALSE(odd->error);

    // The status decides before the data: "t1" is ignored although it is well formed, and the
    // server's "down" is replaced by the controller's own text.
    reply(R"({"statusCode":503,"message":"down","data":[{"id":"t1"}]})");
    const auto failed = await(controller.loadTasks());
    EXPECT_TRUE(failed->tasks.isEmpty());
    EXPECT_EQ(failed->error, u"Tasks could not be loaded. Check your connection and try again."_s);
}

TEST_F(ScheduledTasksControllerTest, TheRunFeedCountsUnreadRuns)
{
    // The cursor is optional so that a case can expect no cursor at all, which differs from an
    // empty string.
    struct Case {
        const char *json;
        qint64 unread;
        std::optional<QString> cursor;
    };
    // A count sent as the string "12" is read as 12, and "many" falls back to 0. 4294967296 is 2
    // to the power of 32, so it would turn into 0 if it were cut to 32 bits anywhere. A cursor of
    // blanks counts as none.
    const Case cases[] = {
        {R"({"statusCode":200,"data":[{"runId":"r1"}],"unreadCount":"12","nextCursor":"   "})", 12,
         std::nullopt},
        {R"({"statusCode":200,"data":[],"unreadCount":"many","nextCursor":"n"})", 0, u"n"_s},
        {R"({"statusCode":200,"data":[],"unreadCount":4294967296})", 4294967296, std::nullopt}};
    for (const Case &c : cases) {
        reply(c.json);
        const auto feed = await(controller.loadRunFeed());
        ASSERT_TRUE(feed.hasValue()) << c.json;
        EXPECT_EQ(feed->unreadCount, c.unread) << c.json;
        EXPECT_EQ(feed->nextCursor, c.cursor) << c.json;
    }
    // The history of a single task leaves the unread count at 0 even when the reply says 3; only
    // the feed reads it.
    reply(R"({"statusCode":200,"data":[{"runId":"r1"}],"unreadCount":3})");
    const auto runs = await(controller.loadRuns(u"t1"_s));
    EXPECT_EQ(runs->runs.size(), 1);
    EXPECT_EQ(runs->unreadCount, 0);
    reply(R"({"statusCode":500})");
    EXPECT_EQ(await(controller.loadRuns(u"t1"_s))->error, u"Run history could not be loaded."_s);
    reply(R"({"statusCode":404})");
    EXPECT_EQ(await(controller.loadRunFeed())->error, u"Results could not be loaded."_s);
}

TEST_F(ScheduledTasksControllerTest, LoadsLeaveErrorsOfTheRestLayerToTheCaller)
{
    // A load passes the error on unchanged as a failed result. That differs from a refusing
    // status, which gives a page with `error` set, so callers have to check both.
    fake->replies.push_back(FakeScheduledTasksService::thrown(u"Please check your internet connection."_s));
    const auto page = await(controller.loadTasks());
    ASSERT_FALSE(page.hasValue());
    EXPECT_EQ(page.error().message, u"Please check your internet connection."_s);
}

TEST_F(ScheduledTasksControllerTest, LoadsOneTaskFromDataOrTheEnvelope)
{
    // The outer dereference opens the result of the call, the arrow opens the optional task within
    // it. The task is taken from "data" if present, otherwise from the envelope itself.
    reply(R"({"statusCode":200,"data":{"id":"t1","name":"In data"}})");
    EXPECT_EQ((*await(controller.loadTask(u"t1"_s)))->name, u"In data"_s);
    reply(R"({"statusCode":200,"id":"t1","name":"Bare"})");
    EXPECT_EQ((*await(controller.loadTask(u"t1"_s)))->name, u"Bare"_s);
    // A refused load of one task still has a value, but the optional inside is empty; the "data"
    // beside the 404 is not used.
    reply(R"({"statusCode":404,"data":{"id":"t1"}})");
    EXPECT_FALSE(*await(controller.loadTask(u"t1"_s)));
}

// One row of the table: `json` is the reply, `text` the expected error, and `name` is only printed
// when the comparison fails.
struct ErrorCase {
    const char *name;
    const char *json;
    const char *text;
};

// Combines the fixture with the parameter interface, so each row gets a fresh fake and controller.
class ActionError : public ScheduledTasksControllerTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ActionError, ReadsTheFailedReply)
{
    reply(GetParam().json);
    const auto result = await(controller.pauseTask(u"t1"_s));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, QString::fromUtf8(GetParam().text)) << GetParam().name;
    EXPECT_FALSE(result.task);
}

// The rows fix an order of choice: a message that is not blank, then the error name, then the
// default text, with outer blanks trimmed. "  Task is running  " beside "Conflict" gives "Task is
// running", while an empty list beside "Bad Request" gives "Bad Request". Tests are named by index
// because row names contain spaces, which GoogleTest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionError,
    ::testing::Values(
        ErrorCase{"text", R"({"statusCode":409,"message":"  Task is running  ","error":"Conflict"})",
                  "Task is running"},
        ErrorCase{"two lines", R"({"statusCode":400,"message":["name is empty","schedule is wrong"]})",
                  "name is empty\nschedule is wrong"},
        ErrorCase{"blank beside an error", R"({"statusCode":400,"message":"   ","error":" Bad Request "})",
                  "Bad Request"},
        ErrorCase{"empty list", R"({"statusCode":400,"message":[],"error":"Bad Request"})", "Bad Request"},
        ErrorCase{"none", R"({"statusCode":400})", "Please try again."},
        ErrorCase{"blank both", R"({"statusCode":400,"message":"","error":"  "})", "Please try again."}),
    [](const auto &p) { return std::to_string(p.index); });

TEST_F(ScheduledTasksControllerTest, ActionsCatchErrorsAndDropTheFirstExceptionPrefix)
{
    // Unlike a load, an action turns a thrown error into a result with ok false, so its caller
    // needs to look at one place only.
    fake->replies.push_back(FakeScheduledTasksService::thrown(u"Exception: timed out"_s));
    EXPECT_EQ(await(controller.runTask(u"t1"_s)).error, u"timed out"_s);
    // Just the first "Exception: " is removed, even in the middle of the text; the second one
    // before "b" stays.
    fake->replies.push_back(FakeScheduledTasksService::thrown(u"Failed. Exception: a Exception: b"_s));
    const auto second = await(controller.deleteTask(u"t1"_s));
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.error, u"Failed. a Exception: b"_s);
    // The envelope is only a placeholder that gives back() an element to overwrite on the next
    // line.
    fake->replies.push_back(FakeScheduledTasksService::envelope(R"({"statusCode":200})"));
    fake->replies.back() = std::optional<core::ServerResponse>(); // a reply without a body
    const auto empty = await(controller.runTask(u"t1"_s));
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.error, u"Please try again."_s);
}

TEST_F(ScheduledTasksControllerTest, ActionsReadTheTaskOnlyWhereTheyShould)
{
    // Status 201 counts as success as well as 200, and the created task is read from "data".
    reply(R"({"statusCode":201,"data":{"id":"t9","name":"New"}})");
    ScheduledTaskDraft draft;
    draft.name = u"New"_s;
    const auto created = await(controller.createTask(draft));
    EXPECT_TRUE(created.ok);
    ASSERT_TRUE(created.task);
    EXPECT_EQ(created.task->id, u"t9"_s);
    // Both bodies are compared as serialized text, so a missing, extra or changed field in what
    // was sent shows up.
    EXPECT_EQ(core::JsonText::serialize(fake->calls.back().body), core::JsonText::serialize(draft.toJson()));

    // The data has an id and would pass for a task, yet running a task must leave `task` empty.
    reply(R"({"statusCode":200,"data":{"id":"t9","state":"running"}})");
    const auto run = await(controller.runTask(u"t9"_s));
    EXPECT_TRUE(run.ok);
    EXPECT_FALSE(run.task);
    EXPECT_EQ(fake->calls.back().args, (QStringList{u"t9"_s, u"run"_s}));

    // Without an id no task is built, but the action stays ok: success follows the status, not the
    // content.
    reply(R"({"statusCode":200,"data":{"name":"no id"}})");
    const auto resumed = await(controller.resumeTask(u"t9"_s));
    EXPECT_TRUE(resumed.ok);
    EXPECT_FALSE(resumed.task);

    // The data is handed over as received, without a check for "conversationId". A caller has to
    // test for that key even when ok is true.
    reply(R"({"statusCode":200,"data":{"other":1}})");
    const auto conversation = await(controller.ensureConversation(u"t9"_s));
    EXPECT_TRUE(conversation.ok);
    ASSERT_TRUE(conversation.data);
    EXPECT_FALSE(conversation.data->contains(u"conversationId"_s));

    // Only this one reply is queued for the three calls that follow; with this fake the approval
    // and the cancellation still come out as ok.
    reply(R"({"statusCode":200,"data":{"id":"t9"}})");
    EXPECT_TRUE(await(controller.updateTask(u"t9"_s, draft)).task);
    EXPECT_EQ(fake->calls.back().args, QStringList{u"t9"_s});
    EXPECT_TRUE(await(controller.approveCheckpoint(u"t9"_s, u"r1"_s)).ok);
    EXPECT_EQ(fake->calls.back().name, u"approveScheduledTaskCheckpoint"_s);
    EXPECT_TRUE(await(controller.cancelRun(u"t9"_s, u"r1"_s)).ok);
    EXPECT_EQ(fake->calls.back().args, (QStringList{u"t9"_s, u"r1"_s}));
}

TEST_F(ScheduledTasksControllerTest, AViewedRunClearsBothKeysOnlyOnSuccess)
{
    // A refusal is a result holding false, not a failed result, so `hasValue()` alone does not
    // tell whether the run was marked.
    reply(R"({"statusCode":403,"message":"no"})");
    const auto refused = await(controller.markRunViewed(u" r1 "_s));
    ASSERT_TRUE(refused.hasValue());
    EXPECT_FALSE(*refused);
    EXPECT_TRUE(cleared.isEmpty());

    // The id is trimmed before the keys are built: " r1 " gives "scheduled:r1" and "action:r1".
    // Untrimmed, the keys would contain blanks and match no delivered notification stored under
    // "r1".
    reply(R"({"statusCode":200})");
    const auto accepted = await(controller.markRunViewed(u" r1 "_s));
    EXPECT_TRUE(*accepted);
    EXPECT_EQ(cleared, (QStringList{u"scheduled:r1"_s, u"action:r1"_s}));
}

} // namespace
} // namespace osvara::scheduled
