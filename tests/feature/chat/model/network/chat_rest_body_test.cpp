// Request bodies, queries, paths and reply shaping of the chat REST client, at the transport seam.
#include "core/json/json_text.h"
#include "core/network/path_segment.h"
#include "fake_transport.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/chat/model/scheduled_reply_context.h"
#include "feature/chat/model/selected_mini_app.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
using osvara::test::await;
using osvara::test::CannedReply;

namespace {

// Googletest builds a new fixture for each test, so recorded requests and queued replies never
// carry over. The member order matters: the repository's initializer reads fake.client and the
// service's reads the repository, and C++ initializes members in declaration order. Moving one
// above what it depends on would use an unconstructed member.
class ChatRestTest : public ::testing::Test {
protected:
    test::FakeClient fake;
    std::shared_ptr<MessageNetworkRepository> repository =
        std::make_shared<MessageNetworkRepository>(fake.client);
    MessageNetworkService service{core::QentLogger::load(u"MessageService"_s), repository};

    // FullyEncoded keeps percent escapes visible, so the cursor tests can tell "%2F" from "%252F".
    // A request must have been sent first, since back() on an empty container is undefined.
    QString lastQuery() const { return fake.transport->requests.back().query.toString(QUrl::FullyEncoded); }
    QString lastUrl() const { return QString::fromLatin1(fake.transport->requests.back().url().toEncoded()); }
};

// Used where key order doesn't matter, because QJsonObject compares by content. Tests that care
// about order compare the raw bytes instead. Text that isn't a JSON object parses to an empty
// object.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// --- cursor rule ---

struct CursorCase {
    // nullopt, an empty string and plain spaces must all lead to the same query, one without a
    // cursor key.
    std::optional<QString> cursor;
    // Includes "limit=30", the conversation list's default page size. The other two endpoints'
    // expectations are derived from this string.
    QString expectedQuery; // of the conversation list
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one ChatRestTest already has.
class CursorRule : public ChatRestTest, public ::testing::WithParamInterface<CursorCase> {};

// One cursor goes through three endpoints in turn. Each expectation reads the latest request, so
// it has to follow its own call directly.
TEST_P(CursorRule, CursorIsSentTrimmedOnlyWhenNotBlank)
{
    const CursorCase &c = GetParam();
    (void)await(service.getConversations(c.cursor));
    EXPECT_EQ(lastQuery(), c.expectedQuery);
    (void)await(service.getScheduledTasks(c.cursor));
    // Scheduled tasks send no limit, so that part is cut out and then the "&" left at the front.
    // "limit=30&cursor=c-2" becomes "&cursor=c-2" and then "cursor=c-2", while a bare "limit=30"
    // becomes an empty query.
    EXPECT_EQ(lastQuery(),
              QString(c.expectedQuery).remove(u"limit=30"_s).remove(QRegularExpression(u"^&"_s)));
    (void)await(service.getTaskRunFeed(c.cursor));
    // The run feed follows the same rule as the task list: a cursor if there is one, and no limit.
    EXPECT_EQ(lastQuery(),
              QString(c.expectedQuery).remove(u"limit=30"_s).remove(QRegularExpression(u"^&"_s)));
}

// In the last case "+" becomes "%2B", "=" becomes "%3D" and "%" becomes "%25", so "%2F" goes out
// as "%252F" and decodes back to the original text. The "/" stays because it is legal inside a
// query.
INSTANTIATE_TEST_SUITE_P(Cases, CursorRule,
                         ::testing::Values(CursorCase{std::nullopt, u"limit=30"_s},
                                           CursorCase{u""_s, u"limit=30"_s},
                                           CursorCase{u"   "_s, u"limit=30"_s},
                                           CursorCase{u"  c-2 "_s, u"limit=30&cursor=c-2"_s},
                                           // A base64 cursor keeps its "+", and a literal "%" stays literal.
                                           CursorCase{u"ab+/=%2F"_s, u"limit=30&cursor=ab%2B/%3D%252F"_s}));

// Covers an explicit limit and the default one. 15 is sent as given with " next " trimmed to
// "next"; leaving out both arguments gives limit 30 and no cursor key.
TEST_F(ChatRestTest, HistoryAlwaysSendsTheLimitAndTheCursorByTheRule)
{
    (void)await(service.getMessages(u"conv-1"_s, u" next "_s, 15));
    EXPECT_EQ(fake.transport->lastPath(), u"/conversations/conv-1/history"_s);
    EXPECT_EQ(lastQuery(), u"limit=15&cursor=next"_s);
    (void)await(service.getMessages(u"conv-1"_s));
    EXPECT_EQ(lastQuery(), u"limit=30"_s);
}

// --- send body ---

struct SendCase {
    // Printed when an expectation fails, since the generated test name holds only the case's
    // index.
    const char *name;
    // A blank id counts as no conversation and its key is left out. A non-blank id is sent exactly
    // as given, spaces included.
    std::optional<QString> conversationId;
    // Not optional, so a blank string is what stands for "no id" here, and the key is then
    // omitted.
    QString clientMessageId;
    std::optional<QString> folderId;
    // Unlike the ids, text is trimmed before it is sent, and the key disappears when nothing
    // remains.
    QString text;
    // An empty list leaves the "attachments" key out rather than sending []. An empty meta object
    // is treated the same way.
    core::JsonArray attachments;
    core::JsonObject meta;
    const char *expected; // the text on the wire, keys in order
};

// Builds an ordered object from pairs. Entries are inserted in the order written, which the byte
// comparisons rely on.
core::JsonObject object(std::initializer_list<std::pair<QString, core::JsonValue>> entries)
{
    core::JsonObject out;
    for (const auto &[key, value] : entries)
        out.insert(key, value);
    return out;
}

// sendMessageBody is called as a free function here, so these cases need neither the service nor
// the fake transport.
class SendBody : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendBody, KeysInOrderUnderTheirConditions)
{
    const SendCase &c = GetParam();
    const core::JsonObject body =
        sendMessageBody(c.conversationId, c.clientMessageId, c.folderId, c.text, c.attachments, c.meta);
    // Comparing serialized bytes checks key order and omitted keys together; a comparison of
    // parsed objects would miss a change of order.
    EXPECT_EQ(core::JsonText::serialize(body), QByteArray(c.expected)) << c.name;
}

// The first row shows the trimming difference: "  hello  " is sent as "hello", while " conv-1 "
// keeps its spaces. In the second, a conversation id and a text of three spaces both vanish and
// the attachment alone carries the message. "channel" and "channelType" are present in all rows,
// whatever else is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendBody,
    ::testing::Values(
        SendCase{"full", u" conv-1 "_s, u" temp-1 "_s, u" f-1 "_s, u"  hello  "_s,
                 core::JsonArray{object({{u"attachmentId"_s, u"a-1"_s}})}, object({{u"k"_s, 1}}),
                 R"({"conversationId":" conv-1 ","clientMessageId":" temp-1 ","folderId":" f-1 ",)"
                 R"("channel":"mobile","channelType":"websocket","text":"hello",)"
                 R"("attachments":[{"attachmentId":"a-1"}],"meta":{"k":1}})"},
        SendCase{
            "new conversation, attachments only",
            u"   "_s,
            u"temp-2"_s,
            std::nullopt,
            u"   "_s,
            core::JsonArray{object({{u"attachmentId"_s, u"a-2"_s}})},
            {},
            R"({"clientMessageId":"temp-2","channel":"mobile","channelType":"websocket","attachments":[{"attachmentId":"a-2"}]})"},
        SendCase{"blank client id and folder, empty meta",
                 std::nullopt,
                 u"  "_s,
                 u""_s,
                 u"x"_s,
                 {},
                 {},
                 R"({"channel":"mobile","channelType":"websocket","text":"x"})"},
        // The meta's objects keep the order they were built in, not the alphabet's.
        SendCase{
            "meta in its own order",
            u"c"_s,
            u"t"_s,
            std::nullopt,
            u"x"_s,
            {},
            object({{u"zeta"_s, 1}, {u"alpha"_s, object({{u"version"_s, 1}, {u"b"_s, 2}, {u"a"_s, 3}})}}),
            R"({"conversationId":"c","clientMessageId":"t","channel":"mobile","channelType":"websocket",)"
            R"("text":"x","meta":{"zeta":1,"alpha":{"version":1,"b":2,"a":3}}})"}),
    [](const auto &p) { return std::to_string(p.index); });

// The body is built beforehand and handed over finished, so the service must pass it on without
// reordering, adding or dropping keys.
TEST_F(ChatRestTest, SendPostsTheBodyToMessages)
{
    const core::JsonObject body = sendMessageBody(u"c"_s, u"temp-1"_s, std::nullopt, u"hi"_s, {}, {});
    (void)await(service.sendMessageBody(u"c"_s, body));
    EXPECT_EQ(fake.transport->requests.back().method, QByteArray("POST"));
    EXPECT_EQ(fake.transport->lastPath(), u"/messages"_s);
    EXPECT_EQ(fake.transport->requests.back().rawBody, core::JsonText::serialize(body));
}

// What the composer and the ask card put into a message's meta reaches the wire in their order:
// an agent's "packId", "name", "logoUrl"; the scheduled reply's three keys; the answer's "version"
// first.
TEST_F(ChatRestTest, AMessagesMetaObjectsKeepTheirKeyOrderOnTheWire)
{
    // This test goes through sendMessage, which builds the body from a request struct, so it
    // covers the mapping from struct to wire as well as the order.
    SendMessageRequest request;
    request.conversationId = u"c-1"_s;
    request.clientMessageId = u"temp-1"_s;
    request.content.text = u"Paris"_s;
    core::JsonArray agents;
    // The logo URL has spaces around it on purpose; the expected body holds it without them.
    agents.append(SelectedMiniApp{u"pack-9"_s, u"Weather"_s, u" https://x/logo.png "_s}.toJson());
    request.meta.insert(u"selectedMiniapps"_s, agents);
    // Four values go in but three keys come out: "Weekly report" doesn't appear in the expected
    // body.
    const core::JsonObject scheduled =
        ScheduledReplyContext{u"task-1"_s, u"run-2"_s, u"Weekly report"_s, u"input_required"_s}
            .messageMetadata();
    // The entries are copied one by one so that they sit directly in meta beside
    // "selectedMiniapps", not in a nested object. Iteration order becomes their order on the wire.
    for (auto it = scheduled.begin(); it != scheduled.end(); ++it)
        request.meta.insert(it.key(), it.value());
    // Inserted last and expected last. Alphabetical sorting would move "interactiveResponse" to
    // the front of meta and put "requestId" before "version" inside it.
    request.meta.insert(u"interactiveResponse"_s, object({{u"version"_s, 1},
                                                          {u"requestId"_s, u"req-1"_s},
                                                          {u"status"_s, u"submitted"_s},
                                                          {u"values"_s, object({{u"city"_s, u"Paris"_s}})}}));
    (void)await(service.sendMessage(request));
    EXPECT_EQ(fake.transport->lastPath(), u"/messages"_s);
    EXPECT_EQ(
        fake.transport->requests.back().rawBody,
        QByteArray(
            R"({"conversationId":"c-1","clientMessageId":"temp-1","channel":"mobile",)"
            R"("channelType":"websocket","text":"Paris","meta":{"selectedMiniapps":)"
            R"([{"packId":"pack-9","name":"Weather","logoUrl":"https://x/logo.png"}],)"
            R"("scheduledTaskId":"task-1","scheduledRunId":"run-2","scheduledBlockerKind":"input_required",)"
            R"("interactiveResponse":{"version":1,"requestId":"req-1","status":"submitted",)"
            R"("values":{"city":"Paris"}}}})"));
    // The body goes out as raw text, so the request has to state its JSON content type itself.
    EXPECT_EQ(fake.transport->requests.back().header(u"content-type"_s), u"application/json"_s);
}

// --- other bodies ---

TEST_F(ChatRestTest, MoveAndApprovalBodies)
{
    (void)await(service.moveConversationToFolder(u"c-1"_s, u"  "_s));
    // Blank and missing folder ids both send an explicit null. The key must not be dropped as it
    // is in a send body: here null is the value being sent.
    EXPECT_EQ(fake.transport->lastBody(), parse(R"({"folderId":null})"));
    (void)await(service.moveConversationToFolder(u"c-1"_s, std::nullopt));
    EXPECT_EQ(fake.transport->lastBody(), parse(R"({"folderId":null})"));
    (void)await(service.moveConversationToFolder(u"c-1"_s, u" f-2 "_s));
    // A real folder id is trimmed in this call, whereas sendMessageBody leaves it untouched.
    EXPECT_EQ(fake.transport->lastBody(), parse(R"({"folderId":"f-2"})"));
    EXPECT_EQ(fake.transport->lastPath(), u"/conversations/c-1/move"_s);

    (void)await(service.resolveApproval(u"ap-1"_s, u"  "_s, u"deny"_s));
    // A blank conversation id is omitted, not sent as null, so the two calls in this test handle
    // blank input differently.
    EXPECT_EQ(fake.transport->lastBody(), parse(R"({"decision":"deny"})"));
    (void)await(service.resolveApproval(u"ap-1"_s, u" c-1 "_s, u"allow-once"_s));
    // The conversation id is trimmed and added beside the decision. This compares content only, so
    // the order of the two keys isn't fixed here.
    EXPECT_EQ(fake.transport->lastBody(), parse(R"({"decision":"allow-once","conversationId":"c-1"})"));
    EXPECT_EQ(fake.transport->lastPath(), u"/approvals/ap-1/resolve"_s);
}

struct RouteCase {
    const char *name;
    // Takes the service as an argument because the table is built before any fixture exists. Each
    // test then passes in its own instance.
    std::function<core::Future<RestResult>(MessageNetworkService &)> call;
    const char *method;
    // The encoded form as sent, so escapes such as "%20" must be written out in the table.
    QString path;
    // "{}" is different from nullptr: it stands for a POST whose JSON object is empty.
    const char *body; // nullptr: no JSON body
};

class Routes : public ChatRestTest, public ::testing::WithParamInterface<RouteCase> {};

// One test body serves the whole table, so a new endpoint needs only a new row. Only the latest
// request is examined.
TEST_P(Routes, VerbPathAndBody)
{
    const RouteCase &c = GetParam();
    (void)await(c.call(service));
    const core::HttpRequest &r = fake.transport->requests.back();
    EXPECT_EQ(r.method, QByteArray(c.method)) << c.name;
    EXPECT_EQ(r.path, c.path) << c.name;
    // Bodies whose key order matters go out as their own JSON text.
    const QJsonObject sent = r.json ? r.json->toObject() : QJsonDocument::fromJson(r.rawBody).object();
    // With a body expected, content is compared without regard to key order;
    // TaskBodiesKeepTheirKeyOrder covers order for the task calls.
    if (c.body) {
        EXPECT_EQ(sent, parse(c.body)) << c.name;
    } else {
        // A body can travel as a JSON value or as raw text, so both places have to be empty to
        // show that nothing was sent.
        EXPECT_FALSE(r.json.has_value()) << c.name;
        EXPECT_TRUE(r.rawBody.isEmpty()) << c.name;
    }
}

// Create and update share one body so that both are held to insertion order. Route rows compare
// parsed objects and can't show this.
TEST_F(ChatRestTest, TaskBodiesKeepTheirKeyOrder)
{
    core::JsonObject body;
    // The three keys are inserted in exact reverse alphabetical order, so any sorting on the way
    // out would change the bytes.
    body.insert(u"name"_s, u"n"_s);
    body.insert(u"instructions"_s, u"i"_s);
    body.insert(u"executionPolicy"_s, u"auto"_s);
    (void)await(service.createScheduledTask(body));
    EXPECT_EQ(fake.transport->requests.back().rawBody,
              QByteArray(R"({"name":"n","instructions":"i","executionPolicy":"auto"})"));
    (void)await(service.updateScheduledTask(u"t-1"_s, body));
    EXPECT_EQ(fake.transport->requests.back().rawBody,
              QByteArray(R"({"name":"n","instructions":"i","executionPolicy":"auto"})"));
}

// Ids are percent-encoded as single path segments: "f 1" becomes "f%201", and the slashes in
// "c/../../users/me" become "%2F", so the dots can't climb to another route. An id that already
// contains "%2F" is encoded again to "%252F", which decodes once to the original id. Test names
// use the index because googletest doesn't allow spaces such as those in "create folder".
INSTANTIATE_TEST_SUITE_P(
    Table, Routes,
    ::testing::Values(
        RouteCase{"folders", [](auto &s) { return s.getConversationFolders(); }, "GET",
                  u"/conversation-folders"_s, nullptr},
        RouteCase{"create folder", [](auto &s) { return s.createConversationFolder(u"Work"_s); }, "POST",
                  u"/conversation-folders"_s, R"({"name":"Work"})"},
        RouteCase{"rename folder", [](auto &s) { return s.renameConversationFolder(u"f 1"_s, u"New"_s); },
                  "POST", u"/conversation-folders/f%201/rename"_s, R"({"name":"New"})"},
        RouteCase{"delete folder", [](auto &s) { return s.deleteConversationFolder(u"f-1"_s); }, "DELETE",
                  u"/conversation-folders/f-1"_s, nullptr},
        RouteCase{"rename conversation", [](auto &s) { return s.renameConversation(u"c-1"_s, u"T"_s); },
                  "POST", u"/conversations/c-1/rename"_s, R"({"title":"T"})"},
        RouteCase{"delete conversation", [](auto &s) { return s.deleteConversation(u"c-1"_s); }, "DELETE",
                  u"/conversations/c-1"_s, nullptr},
        RouteCase{"stop", [](auto &s) { return s.stopConversation(u"c-1"_s); }, "POST",
                  u"/conversations/c-1/stop"_s, "{}"},
        RouteCase{"approvals", [](auto &s) { return s.getConversationApprovals(u"c-1"_s); }, "GET",
                  u"/conversations/c-1/approvals"_s, nullptr},
        RouteCase{"delete message", [](auto &s) { return s.deleteMessage(u"m-1"_s); }, "DELETE",
                  u"/messages/m-1"_s, nullptr},
        RouteCase{"profile", [](auto &s) { return s.getProfile(); }, "GET", u"/users/me"_s, nullptr},
        RouteCase{"balance", [](auto &s) { return s.getCreditBalance(); }, "GET",
                  u"/billing/credits/balance"_s, nullptr},
        RouteCase{"strength options", [](auto &s) { return s.getModelStrengthOptions(); }, "GET",
                  u"/billing/model-strength/options"_s, nullptr},
        RouteCase{"strength", [](auto &s) { return s.updateModelStrength(u"high"_s); }, "PATCH",
                  u"/billing/model-strength"_s, R"({"modelStrength":"high"})"},
        RouteCase{"task", [](auto &s) { return s.getScheduledTask(u"t-1"_s); }, "GET", u"/tasks/t-1"_s,
                  nullptr},
        RouteCase{"create task",
                  [](auto &s) {
                      return s.createScheduledTask(core::JsonObject{{u"name"_s, u"n"_s}});
                  },
                  "POST", u"/tasks"_s, R"({"name":"n"})"},
        RouteCase{"update task",
                  [](auto &s) {
                      return s.updateScheduledTask(u"t-1"_s, core::JsonObject{{u"a"_s, 1}});
                  },
                  "PATCH", u"/tasks/t-1"_s, R"({"a":1})"},
        RouteCase{"delete task", [](auto &s) { return s.deleteScheduledTask(u"t-1"_s); }, "DELETE",
                  u"/tasks/t-1"_s, nullptr},
        RouteCase{"pause", [](auto &s) { return s.scheduledTaskAction(u"t-1"_s, u"pause"_s); }, "POST",
                  u"/tasks/t-1/pause"_s, "{}"},
        RouteCase{"task conversation", [](auto &s) { return s.ensureScheduledTaskConversation(u"t-1"_s); },
                  "POST", u"/tasks/t-1/conversation"_s, "{}"},
        RouteCase{"runs", [](auto &s) { return s.getScheduledTaskRuns(u"t-1"_s); }, "GET",
                  u"/tasks/t-1/runs"_s, nullptr},
        RouteCase{"approve", [](auto &s) { return s.approveScheduledTaskCheckpoint(u"t-1"_s, u"r-1"_s); },
                  "POST", u"/tasks/t-1/runs/r-1/approve"_s, "{}"},
        RouteCase{"cancel", [](auto &s) { return s.cancelScheduledTaskRun(u"t-1"_s, u"r-1"_s); }, "POST",
                  u"/tasks/t-1/runs/r-1/cancel"_s, "{}"},
        RouteCase{"viewed", [](auto &s) { return s.markTaskRunViewed(u"r-1"_s); }, "POST",
                  u"/task-runs/r-1/viewed"_s, "{}"},
        // Ids from outside stay one segment.
        RouteCase{"slash id", [](auto &s) { return s.deleteConversation(u"c/../../users/me"_s); }, "DELETE",
                  u"/conversations/c%2F..%2F..%2Fusers%2Fme"_s, nullptr},
        RouteCase{"query id", [](auto &s) { return s.getMessages(u"c?limit=1#x"_s); }, "GET",
                  u"/conversations/c%3Flimit%3D1%23x/history"_s, nullptr},
        RouteCase{"percent id", [](auto &s) { return s.deleteMessage(u"m%2F1"_s); }, "DELETE",
                  u"/messages/m%252F1"_s, nullptr}),
    [](const auto &p) { return std::to_string(p.index); });

// Percent-encoding can't neutralize these ids: dots are ordinary path characters, and
// "/conversations/.." may be resolved to its parent. An empty id would address the collection
// itself. They are therefore refused before sending.
TEST_F(ChatRestTest, DotSegmentIdsAreRefusedWithoutARequest)
{
    for (const QString &id : {u".."_s, u"."_s, u""_s}) {
        const RestResult result = await(service.deleteConversation(id));
        // ASSERT rather than EXPECT, because error() below is meaningful only when the result
        // holds no value.
        ASSERT_FALSE(result.hasValue()) << id.toStdString();
        EXPECT_EQ(result.error().category, u"invalid_request"_s);
    }
    // Checked once after the loop, so it covers all three ids. The refusals must come from the
    // client and not from a reply.
    EXPECT_TRUE(fake.transport->requests.empty());
    // ".." inside an id is harmless and goes out unchanged.
    EXPECT_EQ(core::joinPath(u"/messages"_s, {u"a..b"_s}), std::optional<QString>(u"/messages/a..b"_s));
}

// --- reply shaping ---

struct ShapeCase {
    const char *name;
    std::function<core::Future<RestResult>(MessageNetworkService &)> call;
    const char *reply;
    // Comparing the whole envelope also catches keys that were wrongly added, lost or left behind
    // in "data".
    const char *expected; // the envelope's whole JSON after shaping
};

// Combines the shared fixture with a parameter, since these cases need a queued reply as well as
// the service.
class Shaping : public ChatRestTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Shaping, FlattensListReplies)
{
    const ShapeCase &c = GetParam();
    // The reply has to be queued before the call that is meant to receive it.
    fake.transport->replies.push_back(CannedReply{200, QByteArray(c.reply), {}});
    const RestResult result = await(c.call(service));
    ASSERT_TRUE(result.hasValue()) << c.name;
    // Two layers are checked before json() is read: the call succeeded, and it produced an
    // envelope. A successful call can still hold none, as EmptyBodyGivesNone shows.
    ASSERT_TRUE(result.value().has_value()) << c.name;
    EXPECT_EQ(result.value()->json(), parse(c.expected))
        << c.name << ": " << QJsonDocument(result.value()->json()).toJson().constData();
}

// The calls are named here because several rows share them. They pass no cursor, so the rows
// differ only in the reply.
const auto conversations = [](MessageNetworkService &s) { return s.getConversations(); };
const auto foldersCall = [](MessageNetworkService &s) { return s.getConversationFolders(); };
const auto historyCall = [](MessageNetworkService &s) { return s.getMessages(u"c"_s); };
const auto feedCall = [](MessageNetworkService &s) { return s.getTaskRunFeed(); };
const auto tasks = [](MessageNetworkService &s) { return s.getScheduledTasks(); };

// Shaping moves the list from inside "data" up to "data" itself and lifts "nextCursor" to the top
// level, as null if absent; other top-level keys such as "x" stay. Folders get no cursor, and the
// run feed also lifts "unreadCount". Without its list, a conversation or feed reply stays
// unchanged, but history turns a missing timeline into []. History also drops entries that aren't
// objects: {"id":1}, "x", 2, {"id":2} leaves two rows.
INSTANTIATE_TEST_SUITE_P(
    Table, Shaping,
    ::testing::Values(
        ShapeCase{"conversations", conversations,
                  R"({"statusCode":200,"x":1,"data":{"conversations":[{"id":"a"}],"nextCursor":"n2"}})",
                  R"({"statusCode":200,"x":1,"data":[{"id":"a"}],"nextCursor":"n2"})"},
        ShapeCase{"conversations without cursor", conversations,
                  R"({"statusCode":200,"data":{"conversations":[]}})",
                  R"({"statusCode":200,"data":[],"nextCursor":null})"},
        ShapeCase{"conversations without list", conversations, R"({"statusCode":200,"data":{"items":[1]}})",
                  R"({"statusCode":200,"data":{"items":[1]}})"},
        ShapeCase{"folders", foldersCall,
                  R"({"statusCode":200,"data":{"folders":[{"id":"f"}],"nextCursor":"z"}})",
                  R"({"statusCode":200,"data":[{"id":"f"}]})"},
        ShapeCase{
            "history", historyCall,
            R"({"statusCode":200,"latestCursor":"L","data":{"timeline":[{"id":1},"x",2,{"id":2}],"nextCursor":"h2"}})",
            R"({"statusCode":200,"latestCursor":"L","data":[{"id":1},{"id":2}],"nextCursor":"h2"})"},
        ShapeCase{"history without timeline", historyCall, R"({"statusCode":200,"data":{}})",
                  R"({"statusCode":200,"data":[],"nextCursor":null})"},
        ShapeCase{"history data not an object", historyCall, R"({"statusCode":200,"data":[{"id":1}]})",
                  R"({"statusCode":200,"data":[{"id":1}]})"},
        ShapeCase{"tasks", tasks, R"({"statusCode":200,"data":{"tasks":[{"id":"t"}],"nextCursor":null}})",
                  R"({"statusCode":200,"data":[{"id":"t"}],"nextCursor":null})"},
        ShapeCase{"run feed", feedCall,
                  R"({"statusCode":200,"data":{"runs":[],"nextCursor":"r","unreadCount":3}})",
                  R"({"statusCode":200,"data":[],"nextCursor":"r","unreadCount":3})"},
        ShapeCase{"run feed without runs", feedCall, R"({"statusCode":200,"data":{"unreadCount":3}})",
                  R"({"statusCode":200,"data":{"unreadCount":3}})"}),
    [](const auto &p) { return std::to_string(p.index); });

// A missing timeline counts as an empty history, but one that is present with the wrong type is an
// error. Otherwise a malformed reply would look like a conversation with no messages.
TEST_F(ChatRestTest, HistoryWhoseTimelineIsNotAListFails)
{
    fake.transport->replies.push_back(
        CannedReply{200, R"({"statusCode":200,"data":{"timeline":"rows"}})", {}});
    const RestResult result = await(service.getMessages(u"c"_s));
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().category, u"invalid_response"_s);
}

// An empty 200 reply is neither a failure nor an empty envelope: the call succeeds and the inner
// optional is empty. Callers must test both layers before reading the envelope.
TEST_F(ChatRestTest, EmptyBodyGivesNone)
{
    fake.transport->replies.push_back(CannedReply{200, {}, {}});
    const RestResult result = await(service.getConversations());
    ASSERT_TRUE(result.hasValue());
    EXPECT_FALSE(result.value().has_value());
}

// Three kinds of failure in turn: a 422 with a JSON envelope is handed over as a value, while a
// 502 with plain text and a 500 with an envelope both become errors. One result variable is
// reused, so each block must check it before the next call.
TEST_F(ChatRestTest, FailuresBecomeTheServersEnvelopeOrTheException)
{
    fake.transport->replies.push_back(
        CannedReply::json(422, {{u"statusCode"_s, 422}, {u"message"_s, u"Name taken"_s}}));
    RestResult result = await(service.createConversationFolder(u"a"_s));
    ASSERT_TRUE(result.hasValue());
    ASSERT_TRUE(result.value().has_value());
    // hasValue() only says that an envelope arrived. The rejection itself shows in isSuccess(), so
    // a caller that checks the outer result alone would take this 422 for success.
    EXPECT_FALSE(result.value()->isSuccess());
    EXPECT_EQ(result.value()->message(), u"Name taken"_s);

    fake.transport->replies.push_back(CannedReply{502, "Bad gateway", {}});
    result = await(service.getConversationFolders());
    ASSERT_FALSE(result.hasValue());
    // With no envelope in the body, the category is formed from the HTTP status, here 502.
    EXPECT_EQ(result.error().category, u"http_502"_s);
    // The operation name and endpoint identify the failed call without the request at hand.
    EXPECT_EQ(result.error().operation, u"conversation_folders.list"_s);
    EXPECT_EQ(result.error().endpoint, u"/conversation-folders"_s);

    // Same envelope shape as the 422 above, but a 500 goes down the error path even though its
    // body is valid JSON.
    fake.transport->replies.push_back(
        CannedReply::json(500, {{u"statusCode"_s, 500}, {u"message"_s, u"trace"_s}}));
    result = await(service.getCreditBalance());
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().operation, u"billing.credit_balance"_s);
    // The server's own text for a 500 must not become the error's message, unlike the 422 text,
    // which is passed through.
    EXPECT_NE(result.error().message, u"trace"_s);
}

} // namespace
