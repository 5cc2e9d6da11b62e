// The chat REST client against the stand-in backend: round trips, ids that try to leave their
// segment, scripted failures, and the streamed dictation form repeated after a 401.
#include "core/interceptor/bearer_token_interceptor.h"
#include "core/service/qentAuth/session_keys.h"
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "feature/chat/model/network/message_network_service.h"
#include "session_env.h"
#include "wait.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

class ChatRestDevServer : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        DevServerSuite::SetUp();
        client->setBaseUrl(server->url().toString());
    }
    // Must stay declared before `service`: members are initialised in declaration order, and the
    // repository is built from this pointer.
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    MessageNetworkService service{core::QentLogger::load(u"MessageService"_s),
                                  std::make_shared<MessageNetworkRepository>(client)};

    // Uses EXPECT rather than ASSERT because the fatal macros can only be used in functions that
    // return void. After an error or an empty optional the caller gets a default response and the
    // test runs on, so one failed call can also trip the checks after it.
    core::ServerResponse ok(const RestResult &result)
    {
        EXPECT_TRUE(result.hasValue()) << (result.hasValue() ? "" : result.error().message.toStdString());
        if (!result.hasValue() || !result.value())
            return {};
        EXPECT_TRUE(result.value()->isSuccess()) << result.value()->message().toStdString();
        return *result.value();
    }
};

TEST_F(ChatRestDevServer, SendListPageAndDelete)
{
    // No conversation id is given, so the backend opens a conversation and names it in the reply.
    // The spaces round the text are there for the trimming check on the second page.
    const auto sent = ok(await(service.sendMessageBody(
        {}, sendMessageBody(std::nullopt, u"temp-1"_s, std::nullopt, u" first message "_s, {}, {}))));
    const QString conversationId = sent.data()[u"conversation"_s][u"id"_s].toString();
    ASSERT_FALSE(conversationId.isEmpty());
    // Together with the first message this makes four, so a page limit of three leaves exactly one
    // message for the second page.
    for (int i = 0; i < 3; ++i)
        ok(await(
            service.sendMessageBody(conversationId, sendMessageBody(conversationId, u"temp"_s, std::nullopt,
                                                                    u"more %1"_s.arg(i), {}, {}))));
    const auto list = ok(await(service.getConversations()));
    ASSERT_TRUE(list.data().isArray());
    EXPECT_EQ(list.data().toArray().first()[u"id"_s].toString(), conversationId);

    const auto page1 = ok(await(service.getMessages(conversationId, std::nullopt, 3)));
    ASSERT_EQ(page1.data().toArray().size(), 3);
    const QString next = page1.json()[u"nextCursor"_s].toString();
    ASSERT_FALSE(next.isEmpty());
    // The cursor is sent with spaces round it and must still lead to the next page. Pages run from
    // the newest message back, which is why the oldest one is found here.
    const auto page2 = ok(await(service.getMessages(conversationId, u" "_s + next + u" "_s, 3)));
    ASSERT_EQ(page2.data().toArray().size(), 1);
    EXPECT_EQ(page2.data().toArray().first()[u"content"_s][u"text"_s].toString(),
              u" first message "_s.trimmed());

    const auto folder = ok(await(service.createConversationFolder(u"Work"_s)));
    const QString folderId = folder.data()[u"folder"_s][u"id"_s].toString();
    ok(await(service.moveConversationToFolder(conversationId, folderId)));
    const auto folders = ok(await(service.getConversationFolders()));
    EXPECT_EQ(folders.data().toArray().size(), 1);
    ok(await(service.deleteConversation(conversationId)));
    // A 404 that carries an envelope is a value and not an error: `hasValue()` is true and the
    // refusal shows only in the status code and message. `ok` would record a failure here, so the
    // result is read directly.
    const RestResult gone = await(service.getMessages(conversationId));
    ASSERT_TRUE(gone.hasValue());
    ASSERT_TRUE(gone.value().has_value());
    EXPECT_EQ(gone.value()->statusCode(), 404);
    EXPECT_EQ(gone.value()->message(), u"Conversation not found"_s);
}

TEST_F(ChatRestDevServer, AnIdCannotReachAnotherEndpoint)
{
    const auto sent = ok(await(
        service.sendMessageBody({}, sendMessageBody(std::nullopt, u"t"_s, std::nullopt, u"x"_s, {}, {}))));
    const QString id = sent.data()[u"conversation"_s][u"id"_s].toString();
    // Without encoding these would rename or delete the real conversation or hit the folder list.
    for (const QString &evil :
         QStringList{QString(id + u"/rename"_s), u"../conversation-folders"_s, QString(id + u"?x=1"_s)}) {
        // Each string has to travel as a single path segment, so that the backend looks for a
        // conversation with that literal id and finds none. Left raw, the `?x=1` case would become
        // a query and the path in front of it would name the real conversation.
        const RestResult r = await(service.deleteConversation(evil));
        ASSERT_TRUE(r.hasValue());
        ASSERT_TRUE(r.value().has_value());
        EXPECT_EQ(r.value()->statusCode(), 404) << evil.toStdString();
    }
    // The one conversation is still listed after three delete calls, so none of them reached it.
    EXPECT_EQ(ok(await(service.getConversations())).data().toArray().size(), 1);
}

TEST_F(ChatRestDevServer, ScriptedFailures)
{
    // Scripts the answer to a coming request for this path. One request uses it up, which the last
    // call of this test relies on when it asks for the same balance and expects success.
    server->post(u"/__control/fail"_s, {{u"path"_s, u"/billing/credits/balance"_s}, {u"status"_s, 503}});
    RestResult r = await(service.getCreditBalance());
    ASSERT_TRUE(r.hasValue());
    EXPECT_EQ(r.value()->statusCode(), 503);
    EXPECT_FALSE(r.value()->isSuccess());

    // The status is a plain 200 and only the body is cut short, so the failure has to come from
    // reading the reply. Unlike the 503 above, it arrives as an error and not as a value.
    server->post(u"/__control/fail"_s,
                 {{u"path"_s, u"/conversations"_s}, {u"status"_s, 200}, {u"shortBody"_s, true}});
    r = await(service.getConversations());
    ASSERT_FALSE(r.hasValue()); // a cut reply is not an envelope
    EXPECT_FALSE(r.error().category.isEmpty());

    ok(await(service.getCreditBalance()));
}

TEST_F(ChatRestDevServer, DictationStreamsTheFileAndIsRebuiltWhenRepeated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"recording.wav"_s);
    // The pattern repeats every 251 bytes (index 35 gives 245, index 36 gives 252 % 251 = 1). As
    // 251 is prime, a block of a power-of-two size that is lost, doubled or misplaced changes the
    // digest, which a file of equal bytes could not show for swapped blocks.
    QByteArray bytes(300000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    {
        // The inner scope closes the file, which flushes it, before the upload opens the same
        // path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // Signed in, with the session's own bearer interceptor: the refused upload renews the token
    // once and is sent again with the renewed one.
    test::SessionEnv session;
    // Kept for its access token, which is the one the first upload must carry.
    const QJsonObject s = test::signIn(*server, u"d@b.co"_s);
    client->addInterceptor(std::make_shared<session::BearerTokenInterceptor>());
    server->post(u"/__control/fail"_s, {{u"path"_s, u"/transcriptions"_s}, {u"status"_s, 401}});

    const auto reply = ok(await(service.transcribeAudio(u"req-1"_s, path)));
    QStringList sentWith;
    int renewals = 0;
    // The server's own log shows what really went over the wire. It yields the authorization
    // header of each upload in order of arrival, and the comparison with the refresh path adds 0
    // or 1 to the count.
    for (const auto &r : server->get(u"/__control/requests"_s).value(u"requests"_s).toArray()) {
        const QJsonObject request = r.toObject();
        if (request.value(u"path"_s).toString() == u"/transcriptions"_s)
            sentWith.append(request.value(u"headers"_s).toObject().value(u"authorization"_s).toString());
        renewals += request.value(u"path"_s).toString() == session::kRefreshPath;
    }
    const QString renewed = session::QentAuth::token().value_or(QString());
    // Fatal, because the header check below tells the two uploads apart only if the tokens differ.
    ASSERT_NE(renewed, s.value(u"accessToken"_s).toString());
    // Exactly two uploads, in this order: the refused one with the old token, then the repeat with
    // the new one.
    EXPECT_EQ(sentWith,
              (QStringList{u"Bearer "_s + s.value(u"accessToken"_s).toString(), u"Bearer "_s + renewed}));
    EXPECT_EQ(renewals, 1);
    const QJsonObject data = reply.data().toObject();
    EXPECT_EQ(data[u"clientRequestId"_s].toString(), u"req-1"_s);
    // The name is not taken from the path: `recording.wav` on disk reaches the backend as
    // `dictation.m4a`.
    EXPECT_EQ(data[u"fileName"_s].toString(), u"dictation.m4a"_s);
    EXPECT_EQ(data[u"contentType"_s].toString(), u"application/octet-stream"_s);
    EXPECT_EQ(data[u"sha256"_s].toString(), digest); // the repeat sent the whole file again

    // A file that cannot be found ends as an error of category `file`, so callers get no envelope
    // and no status code to look at.
    const RestResult missing = await(service.transcribeAudio(u"req-2"_s, dir.filePath(u"gone.wav"_s)));
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().category, u"file"_s);
}

// Sets a multipart type without its boundary, as a careless interceptor might.
class BareMultipartType : public core::HttpInterceptor {
public:
    void onRequest(core::HttpRequest request, core::RequestHandler handler) override
    {
        // Changes this method's own copy of the request, so the copy has to be moved on through
        // `handler.next` for the change to count.
        request.setHeader(u"content-type"_s, u"multipart/form-data"_s);
        handler.next(std::move(request));
    }
};

TEST_F(ChatRestDevServer, TheMultipartTypeAlwaysCarriesItsBoundary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.m4a"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    client->addInterceptor(std::make_shared<BareMultipartType>());
    // The backend needs the boundary from the header to split the form into fields. Getting
    // `req-3` back shows that the header was completed after the interceptor had replaced it.
    const auto reply = ok(await(service.transcribeAudio(u"req-3"_s, path)));
    EXPECT_EQ(reply.data()[u"clientRequestId"_s].toString(), u"req-3"_s);
}

TEST_F(ChatRestDevServer, ConversationsSurviveARestart)
{
    const auto sent = ok(await(service.sendMessageBody(
        {}, sendMessageBody(std::nullopt, u"t"_s, std::nullopt, u"keep me"_s, {}, {}))));
    const QString id = sent.data()[u"conversation"_s][u"id"_s].toString();
    ASSERT_TRUE(server->restart());
    // The client still holds the address it was given in set-up, and a restarted server may listen
    // on another one.
    client->setBaseUrl(server->url().toString());
    const auto history = ok(await(service.getMessages(id)));
    ASSERT_EQ(history.data().toArray().size(), 1);
    EXPECT_EQ(history.data().toArray().first()[u"content"_s][u"text"_s].toString(), u"keep me"_s);
}

// The canned answer names the whole question on one line: past any length, across line breaks, with
// the question's markup characters escaped so that they stay text inside the answer's bold.
TEST_F(ChatRestDevServer, TheCannedAnswerNamesTheWholeQuestion)
{
    // Holds a blank line, a double space, trailing spaces and markup characters. Both texts
    // checked below must fold each run of whitespace into one space and drop it at the end.
    const QString question = u"Which of the trains from Lisbon to Porto this weekend is the cheapest one,\n\n"
                             "- with a *window*  seat [if any] and_no `change` | at \\ all?  "_s;
    const auto sent = ok(await(
        service.sendMessageBody({}, sendMessageBody(std::nullopt, u"t"_s, std::nullopt, question, {}, {}))));
    const QString id = sent.data()[u"conversation"_s][u"id"_s].toString();
    ASSERT_FALSE(id.isEmpty());
    QString answer;
    QStringList tools;
    ASSERT_TRUE(test::waitFor(
        [&] {
            // Every poll reads the whole page again, so the list is emptied first or the rows of
            // earlier polls would pile up. `answer` needs no reset, as the first text found ends
            // the wait.
            tools.clear();
            const RestResult page = await(service.getMessages(id));
            // A failed poll counts as "not yet" and is tried again, where `ok` would fail the
            // test.
            if (page.hasValue() && page.value() && page.value()->isSuccess())
                for (const QJsonValue row : page.value()->data().toArray()) {
                    const QString rowId = row[u"id"_s].toString();
                    if (rowId.startsWith(u"answer-"_s))
                        answer = row[u"content"_s][u"text"_s].toString();
                    if (rowId.startsWith(u"tool-completed-"_s))
                        tools << row[u"content"_s][u"text"_s].toString();
                }
            return !answer.isEmpty();
        },
        30000));
    // the search step names it whole too, on one line
    EXPECT_TRUE(
        tools.contains(u"Searching \"Which of the trains from Lisbon to Porto this weekend is the cheapest "
                       "one, - with a *window* seat [if any] and_no `change` | at \\ all?\" done."_s))
        << tools.join(u'\n').toStdString();
    // Takes only the text before the first line break, so a break left in the question would cut
    // the line and fail the check. Markup is escaped here, `*window*` becoming `\*window\*`, while
    // the search step above keeps it as typed.
    EXPECT_EQ(answer.section(u'\n', 0, 0).toStdString(),
              u"Here is what I found about **Which of the trains from Lisbon to Porto this weekend is the "
              "cheapest one, - with a \\*window\\* seat \\[if any\\] and\\_no \\`change\\` \\| at \\\\ "
              "all?**."_s.toStdString());
}

TEST_F(ChatRestDevServer, ScheduledTaskRoundTrip)
{
    // Tasks belong to the signed-in user.
    const RestResult anonymous = await(service.getScheduledTasks());
    ASSERT_TRUE(anonymous.hasValue() && anonymous.value());
    EXPECT_EQ(anonymous.value()->statusCode(), 401);
    ASSERT_TRUE(server->post(u"/__control/tasks/reset"_s).value(u"ok"_s).toBool());
    test::SessionEnv env;
    test::signIn(*server, u"tasks-round-trip@example.com"_s);
    // Added only now, so the first call went out without a token and got its 401.
    client->addInterceptor(std::make_shared<session::BearerTokenInterceptor>());

    const auto created = ok(await(service.createScheduledTask(core::JsonObject{{u"name"_s, u"Digest"_s}})));
    const QString taskId = created.data()[u"id"_s].toString();
    // The count stands beside `data` in the envelope, not inside it. It is taken before the run so
    // that the checks below compare differences and do not depend on earlier runs.
    const int unreadBefore = ok(await(service.getTaskRunFeed())).json()[u"unreadCount"_s].toString().toInt();
    ok(await(service.scheduledTaskAction(taskId, u"run"_s)));
    QJsonArray runs;
    // The run ends on the backend's own clock.
    ASSERT_TRUE(test::waitFor([&] {
        // Assigned through the captured reference, so the list from the last poll is still there
        // when its run is marked as viewed.
        runs = ok(await(service.getScheduledTaskRuns(taskId))).data().toArray();
        return runs.size() == 1 && runs.first()[u"state"_s].toString() == u"succeeded"_s;
    }));
    const auto feed = ok(await(service.getTaskRunFeed()));
    EXPECT_EQ(feed.json()[u"unreadCount"_s].toString().toInt(), unreadBefore + 1);
    ok(await(service.markTaskRunViewed(runs.first()[u"runId"_s].toString())));
    // Viewing the run takes back the one it had added.
    EXPECT_EQ(ok(await(service.getTaskRunFeed())).json()[u"unreadCount"_s].toString().toInt(), unreadBefore);
    ok(await(service.deleteScheduledTask(taskId)));
}

} // namespace
