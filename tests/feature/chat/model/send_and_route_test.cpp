/*
 * Checks how values for sending a chat message, opening a chat route and picking a mini app are
 * built from loose input and written as JSON. Input arrives as parsed JSON, as a QVariant holding
 * a map or JSON object, or as a QVariant holding the finished record, and the same fromObject
 * calls take them. A reply context is used twice, as the source of a request's metadata and as an
 * optional part of a route. Most checks concern absent, blank and padded fields, because the rules
 * for these differ from field to field.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/chat_route_args.h"
#include "feature/chat/model/scheduled_reply_context.h"
#include "feature/chat/model/selected_mini_app.h"
#include "feature/chat/model/send_message_request.h"

#include <QJsonObject>
#include <QVariantMap>

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

TEST(SendMessageRequest, WritesOnlyWhatIsSet)
{
    SendMessageRequest r;
    // An id of nothing but spaces counts as unset, so the key is missing below, while
    // conversationId is still written as null.
    r.clientMessageId = u"   "_s;
    EXPECT_EQ(
        compact(r.toJson()),
        uR"({"conversationId":null,"content":{"text":"","attachments":[],"attachmentItems":[],"metadata":{},)"
        uR"("tokenUsage":null,"finishReason":null,"modelName":null},"channel":"mobile","channelType":"websocket"})"_s);
    r.conversationId = u"chat-1"_s;
    r.clientMessageId = u" temp-5 "_s;
    r.folderId = u"f"_s;
    r.attachments = {ChatAttachmentPayloadDto{.attachmentId = u"a"_s}};
    r.meta = ScheduledReplyContext{u"t"_s, u"r"_s, u"n"_s, u"input_required"_s}.messageMetadata();
    const osvara::core::JsonObject json = r.toJson();
    // Blankness only decides whether the id is written. The value itself goes out with its
    // padding.
    EXPECT_EQ(json.value(u"clientMessageId"_s).toString(), u" temp-5 "_s);
    EXPECT_EQ(json.value(u"folderId"_s).toString(), u"f"_s);
    EXPECT_EQ(compact(json.value(u"attachments"_s)), uR"([{"attachmentId":"a"}])"_s);
    // The task name "n" is not part of the metadata; the other three values are.
    EXPECT_EQ(compact(json.value(u"meta"_s)),
              uR"({"scheduledTaskId":"t","scheduledRunId":"r","scheduledBlockerKind":"input_required"})"_s);
    r.folderId = u" "_s;
    EXPECT_FALSE(r.toJson().contains(u"folderId"_s));
}

TEST(ScheduledReplyContext, ReadsRouteObjects)
{
    // Ids are trimmed, a missing taskName becomes "scheduled task", and the unknown key "question"
    // is ignored.
    const auto c = ScheduledReplyContext::fromObject(
        parseJson(R"({"taskId":" t ","runId":"r","blockerKind":"b","question":"q"})"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(*c, (ScheduledReplyContext{u"t"_s, u"r"_s, u"scheduled task"_s, u"b"_s}));
    // Unlike the ids, a task name that is present keeps its spaces.
    EXPECT_EQ(ScheduledReplyContext::fromObject(
                  parseJson(R"({"taskId":"t","runId":"r","blockerKind":"b","taskName":" N "})"))
                  ->taskName,
              u" N "_s);
    // One blank id rejects the whole context.
    EXPECT_FALSE(
        ScheduledReplyContext::fromObject(parseJson(R"({"taskId":"t","runId":" ","blockerKind":"b"})"))
            .has_value());
    EXPECT_FALSE(ScheduledReplyContext::fromObject(parseJson(R"("x")")).has_value());
    const ScheduledReplyContext record{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    EXPECT_EQ(ScheduledReplyContext::fromObject(QVariant::fromValue(record)), record);
    EXPECT_FALSE(ScheduledReplyContext::fromObject(QVariant(5)).has_value());
}

TEST(ChatRouteArgs, ReadsAnyRouteObject)
{
    EXPECT_FALSE(ChatRouteArgs::fromObject(parseJson(R"({"conversationId":"   "})")).has_value());
    // A numeric id is accepted and read as its text.
    EXPECT_EQ(ChatRouteArgs::fromObject(parseJson(R"({"conversationId":123})"))->conversationId, u"123"_s);
    // The context lacks a runId, so it alone is dropped and the route still opens with the trimmed
    // id.
    const auto noRun = ChatRouteArgs::fromObject(
        parseJson(R"({"conversationId":" c ","replyContext":{"taskId":"t","blockerKind":"b"}})"));
    ASSERT_TRUE(noRun.has_value());
    EXPECT_EQ(noRun->conversationId, u"c"_s);
    EXPECT_FALSE(noRun->replyContext.has_value());
    const ChatRouteArgs record{u"c"_s, ScheduledReplyContext{u"t"_s, u"r"_s, u"Scheduled task"_s, u"b"_s}};
    EXPECT_EQ(ChatRouteArgs::fromObject(QVariant::fromValue(record)), record);
    // Nested variant maps follow the same rules as JSON, including the fallback task name.
    QVariantMap map{{u"conversationId"_s, u"m"_s},
                    {u"replyContext"_s,
                     QVariantMap{{u"taskId"_s, u"t"_s}, {u"runId"_s, u"r"_s}, {u"blockerKind"_s, u"b"_s}}}};
    const auto fromMap = ChatRouteArgs::fromObject(QVariant(map));
    ASSERT_TRUE(fromMap.has_value());
    EXPECT_EQ(fromMap->replyContext->taskName, u"scheduled task"_s);
    EXPECT_EQ(ChatRouteArgs::fromObject(QVariant(QJsonObject{{u"conversationId"_s, u"j"_s}}))->conversationId,
              u"j"_s);
    // A bare string is not taken as a conversation id.
    EXPECT_FALSE(ChatRouteArgs::fromObject(QVariant(u"c"_s)).has_value());
    EXPECT_FALSE(ChatRouteArgs::fromObject(QVariant()).has_value());
}

namespace {
struct FakeProvider {
    QString logoUrl;
};
// Carries just the fields that fromServicePack reads, which works on this local type because it
// goes by field names.
struct FakePack {
    QString id;
    QString name;
    QString logoUrl;
    QList<FakeProvider> providers;
};
} // namespace

TEST(SelectedMiniApp, FromServicePack)
{
    // A blank name falls back to the trimmed id, and a missing logo leaves its key out of the
    // JSON.
    const auto blankName = SelectedMiniApp::fromServicePack(FakePack{u" p1 "_s, u"  "_s, QString(), {}});
    EXPECT_EQ(blankName, (SelectedMiniApp{u"p1"_s, u"p1"_s, QString()}));
    EXPECT_FALSE(blankName.toJson().contains(u"logoUrl"_s));
    // With a blank logo on the pack, the first provider whose logo is not blank supplies it,
    // trimmed: l2 here, never l3.
    const auto providerLogo = SelectedMiniApp::fromServicePack(
        FakePack{u"p"_s,
                 u" Name "_s,
                 u" "_s,
                 {FakeProvider{u"  "_s}, FakeProvider{u" https://l2 "_s}, FakeProvider{u"https://l3"_s}}});
    EXPECT_EQ(providerLogo, (SelectedMiniApp{u"p"_s, u"Name"_s, u"https://l2"_s}));
    // The pack's own logo wins over those of its providers.
    EXPECT_EQ(SelectedMiniApp::fromServicePack(
                  FakePack{u"p"_s, u"n"_s, u" https://own "_s, {FakeProvider{u"https://x"_s}}})
                  .logoUrl,
              u"https://own"_s);
}

TEST(SelectedMiniApp, JsonForms)
{
    EXPECT_EQ(SelectedMiniApp::fromJson(obj(R"({"miniappId":" m "})")),
              (SelectedMiniApp{u"m"_s, u"m"_s, QString()}));
    // packId wins over miniappId. A name that is present but empty stays empty; only a missing one
    // falls back to the id, as in the case above.
    EXPECT_EQ(SelectedMiniApp::fromJson(obj(R"({"packId":"p","miniappId":"m","name":""})")),
              (SelectedMiniApp{u"p"_s, u""_s, QString()}));
    EXPECT_EQ(SelectedMiniApp::fromJson(obj(R"({"packId":7,"logoUrl":null})")).packId, u"7"_s);
    // A null packId counts as absent, so miniappId is used.
    EXPECT_EQ(SelectedMiniApp::fromJson(obj(R"({"packId":null,"miniappId":"m"})")).packId, u"m"_s);
    const SelectedMiniApp app{u"p"_s, u"Pack"_s, u"https://logo"_s};
    EXPECT_EQ(compact(app.toJson()), uR"({"packId":"p","name":"Pack","logoUrl":"https://logo"})"_s);
    EXPECT_EQ(SelectedMiniApp::fromJson(app.toJson()), app);
    // An empty object gives a default value, not an error.
    EXPECT_EQ(SelectedMiniApp::fromJson(osvara::core::JsonObject()), SelectedMiniApp{});
}
