/*
 * Drives message sending, approval decisions, stopping and deleting without a network. The REST
 * calls are lambdas that return finished futures, and a recorder takes the place of the runtime
 * and notes what is written to it. A send adds a local row and turns processing on; the reply then
 * either names the conversation or marks that row as failed. A fixed clock makes the client
 * message id predictable.
 */
#include "feature/chat/runtime/chat_message_coordinator.h"
#include "runtime_port_stub.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Makes a call that got a response, whatever its status: a 402 body passes through here too. A
// call without any response is built as an unexpected value instead.
RestResult messageReply(const QJsonObject &body)
{
    return RestResult(std::optional<core::ServerResponse>(core::ServerResponse::fromJson(body).value()));
}

// What a send writes into the runtime.
struct SendRecorder : osvara::test::RuntimePortStub {
    QList<ChatMessage> rows;
    QList<bool> processingStates;
    QStringList statusUpdates;

    void addMessage(const ChatMessage &m) override { rows.append(m); }
    void setProcessing(const ProcessingActivity &a) override { processingStates.append(a.isProcessing); }
    // Notes an update as "id|conversation|status", with "-" when no conversation is given, so one
    // string comparison covers all three parts.
    void updateMessageStatus(const QString &id, MessageStatus s, const std::optional<QString> &c) override
    {
        statusUpdates << id + u'|' + c.value_or(u"-"_s) + u'|' +
                             (s == MessageStatus::failed ? u"failed"_s : u"other"_s);
    }
};

class MessageCoordinatorTest : public ::testing::Test {
protected:
    MessageCoordinatorTest()
    {
        ChatMessageCoordinator::Rest rest;
        // The reply is read when the send happens, not when the fixture is built, so a test can
        // replace it beforehand, even between two sends.
        rest.send = [this](const SendMessageRequest &r) {
            sent.append(r);
            return core::Future<RestResult>::ready(sendReply);
        };
        rest.resolveApproval = [this](const QString &, const std::optional<QString> &, const QString &d) {
            decisions << d;
            return core::Future<RestResult>::ready(messageReply({{u"statusCode"_s, 200}}));
        };
        rest.stop = [](const QString &) {
            return core::Future<RestResult>::ready(messageReply({{u"statusCode"_s, 200}}));
        };
        rest.deleteMessage = [this](const QString &) {
            ++deletes;
            return core::Future<RestResult>::ready(messageReply({{u"statusCode"_s, 200}}));
        };
        // The first callback decides what counts as an error: a missing response as well as one
        // without success. The second is the clock behind the id "temp-1700000000123".
        coordinator = std::make_unique<ChatMessageCoordinator>(
            rest, [](const std::optional<core::ServerResponse> &r) { return !r || !r->isSuccess(); }, runtime,
            [] { return qint64(1700000000123); });
    }

    SendMessageResult send(const QString &text, const QStringList &paths = {},
                           std::optional<QString> c = u"conv-1"_s)
    {
        return osvara::test::await(
            coordinator->sendMessage(paths, text, c, std::nullopt, {}, {}, u"user-1"_s));
    }

    SendRecorder runtime;
    // These are references into the recorder, so it has to be declared before them.
    QList<ChatMessage> &rows = runtime.rows;
    QList<bool> &processingStates = runtime.processingStates;
    QStringList &statusUpdates = runtime.statusUpdates;
    std::unique_ptr<ChatMessageCoordinator> coordinator;
    RestResult sendReply =
        messageReply({{u"statusCode"_s, 201},
                      {u"data"_s, QJsonObject{{u"conversation"_s, QJsonObject{{u"id"_s, u" conv-9 "_s}}}}}});
    QList<SendMessageRequest> sent;
    QStringList decisions;
    int deletes = 0;
};

TEST_F(MessageCoordinatorTest, OnlySpacesSendNothing)
{
    EXPECT_EQ(send(u"   "_s), SendMessageResult{});
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(MessageCoordinatorTest, AcceptedSendAnswersTheServersConversation)
{
    const auto result = send(u"  hello  "_s);
    EXPECT_TRUE(result.ok);
    // The call was made for "conv-1", but the reply names " conv-9 ", and the trimmed id from the
    // reply is returned.
    EXPECT_EQ(result.conversationId, u"conv-9"_s);
    EXPECT_EQ(result.clientMessageId, u"temp-1700000000123"_s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).id, u"temp-1700000000123"_s);
    EXPECT_EQ(rows.at(0).content.text, u"hello"_s);
    ASSERT_EQ(sent.size(), 1);
    // The row, the request and the result share one id, which is how a later update finds the row.
    EXPECT_EQ(sent.at(0).clientMessageId, u"temp-1700000000123"_s);
    // An accepted send leaves processing on.
    EXPECT_EQ(processingStates, QList<bool>{true});
}

TEST_F(MessageCoordinatorTest, RefusedSendMarksTheRowFailedInItsConversation)
{
    sendReply = messageReply({{u"statusCode"_s, 402}, {u"message"_s, u"No credits"_s}});
    EXPECT_FALSE(send(u"hi"_s).ok);
    // The failure is filed under "conv-1", the conversation the send was made for, since a refused
    // reply names none.
    EXPECT_EQ(statusUpdates, QStringList{u"temp-1700000000123|conv-1|failed"_s});
    EXPECT_EQ(processingStates, (QList<bool>{true, false}));
    // Now there is no response at all, only an error, and the row is marked failed in the same
    // way.
    sendReply = RestResult(core::unexpected(core::QentAppException{}));
    EXPECT_FALSE(send(u"hi"_s).ok);
    EXPECT_EQ(statusUpdates.size(), 2);
}

TEST_F(MessageCoordinatorTest, AttachmentsWithoutTextShowTheLocalPaths)
{
    // Empty text stops a send only when there are no attachments. The row shows the local path
    // while the text sent stays empty.
    EXPECT_TRUE(send(u""_s, {u"/tmp/a.png"_s}).ok);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).content.attachments, QStringList{u"/tmp/a.png"_s});
    EXPECT_TRUE(sent.at(0).content.text.isEmpty());
}

TEST_F(MessageCoordinatorTest, DecisionsAreNormalised)
{
    // Spaces and capitals are removed before matching, and the unknown word "whatever" goes out as
    // allow-once.
    osvara::test::await(coordinator->resolveApproval(u"a"_s, u"c"_s, u"  Allow-ALWAYS "_s));
    osvara::test::await(coordinator->resolveApproval(u"a"_s, u"c"_s, u"deny"_s));
    osvara::test::await(coordinator->resolveApproval(u"a"_s, u"c"_s, u"whatever"_s));
    EXPECT_EQ(decisions, (QStringList{u"allow-always"_s, u"deny"_s, u"allow-once"_s}));
}

TEST_F(MessageCoordinatorTest, BlankIdsMakeNoRequest)
{
    EXPECT_FALSE(osvara::test::await(coordinator->stopAgent(u" "_s)));
    // A blank id gives a normal result holding false, not an error, which is why its value can be
    // read.
    EXPECT_FALSE(osvara::test::await(coordinator->deleteMessage(u" "_s)).value());
    EXPECT_EQ(deletes, 0);
}

struct IdCase {
    const char *json;
    const char *id; // "" for none
};

class SendResponseIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(SendResponseIds, FirstMatchWins)
{
    const auto body = QJsonDocument::fromJson(GetParam().json).object();
    const auto id =
        ChatMessageCoordinator::conversationIdFromSendResponse(core::ServerResponse::fromJson(body).value());
    EXPECT_EQ(id.value_or(QString()), QString::fromUtf8(GetParam().id));
}

// The id may sit in the conversation object as "_id" or directly in data, where conversationId
// goes before id. A blank id counts as none, and so does data that is an array.
INSTANTIATE_TEST_SUITE_P(Cases, SendResponseIds,
                         ::testing::Values(IdCase{R"({"data":{"conversation":{"_id":"x"}}})", "x"},
                                           IdCase{R"({"data":{"conversationId":"y","id":"z"}})", "y"},
                                           IdCase{R"({"data":{"id":"z"}})", "z"},
                                           IdCase{R"({"data":{"conversation":{"id":" "}}})", ""},
                                           IdCase{R"({"data":[1]})", ""}));

} // namespace
