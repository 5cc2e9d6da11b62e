// The notifications' pure rules, case by case: preference readings, state pages, payload
// validation and semantic keys, the presentation test, previews, where an open leads and when its
// destination is already on screen.
#include "feature/notifications/notification_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

// Gives the rules a value of whatever type the text holds. An object or array is parsed; anything
// else becomes a string of the raw text, quotes included. Malformed text ends up as a string too,
// so it tests the "not an object" path and does not stop the test.
QJsonValue json(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QString::fromUtf8(text));
}

// Builds the map form in which the rules take a payload. A JSON null keeps its key with a null
// value, so it is not the same as a missing key, and a number stays a number: schemaVersion can
// arrive as "1" or as 1.
QVariantMap payload(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object().toVariantMap();
}

// ---- preferences ----

struct PreferenceCase {
    const char *name;
    const char *reply;
    // Filled by position in the cases: the first value is the assistant responses, the second the
    // schedules and actions, the fourth the promotions. A field inserted in the middle of the
    // struct would silently shift them.
    OsvaraNotificationPreferences expected;
};

class PreferenceReading : public ::testing::TestWithParam<PreferenceCase> {};

// The reply is unwrapped first and then read, as two separate steps. Neither reports an error, so
// a reply of the wrong shape shows up only as default values.
TEST_P(PreferenceReading, ReadsLeniently)
{
    EXPECT_EQ(OsvaraNotificationPreferences::fromJson(unwrapReply(json(GetParam().reply))),
              GetParam().expected);
}

// Only a real false switches a preference off, so "false" and 0 leave it on. Promotions work the
// other way round: they are off unless a real true is given, so "true" and 1 leave them off.
// Unwrapping follows data through more than one level, but only while it is an object; where it is
// a list, the fields beside it are read.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferenceReading,
    ::testing::Values(
        PreferenceCase{"wrappedFalseAndStringTrue",
                       R"({"data": {"assistantResponses": false, "promotions": "true"}})",
                       {false, true, true, false, true}},
        PreferenceCase{"allSet",
                       R"({"assistantResponses": false, "schedulesAndActions": false, "productUpdates": false,
                          "promotions": true, "richPreviews": false})",
                       {false, false, false, true, false}},
        PreferenceCase{"stringsAndNumbersDoNotSwitchOff",
                       R"({"assistantResponses": "false", "schedulesAndActions": 0, "promotions": 1})",
                       {true, true, true, false, true}},
        PreferenceCase{
            "doubleWrapped", R"({"data": {"data": {"promotions": true}}})", {true, true, true, true, true}},
        PreferenceCase{"dataIsAList", R"({"data": [1], "promotions": true})", {true, true, true, true, true}},
        PreferenceCase{"aList", R"([{"promotions": true}])", {}}, PreferenceCase{"aString", R"("text")", {}}),
    [](const auto &p) { return std::string(p.param.name); });

// Reading back alone would not notice every missing key, because an absent field such as
// schedulesAndActions reads as true anyway. The count of five catches that.
TEST(PreferenceWriting, WritesAllFiveFields)
{
    const QJsonObject written = OsvaraNotificationPreferences{false, true, false, true, true}.toJson();
    EXPECT_EQ(written.size(), 5);
    EXPECT_EQ(OsvaraNotificationPreferences::fromJson(written),
              (OsvaraNotificationPreferences{false, true, false, true, true}));
}

// ---- state pages ----

struct StatePageCase {
    const char *name;
    const char *reply;
    QStringList kept; // the event key of each item kept, in order ("" for an item without one)
    std::optional<QString> nextCursor;
};

class StatePageReading : public ::testing::TestWithParam<StatePageCase> {};

// The items are compared by their event keys, in order, so a dropped, added or moved item shows as
// a different list.
TEST_P(StatePageReading, KeepsObjectItemsAndTheCursorAsText)
{
    const NotificationStatePage page = readStatePage(json(GetParam().reply));
    QStringList kept;
    for (const QVariantMap &item : page.items)
        kept << item.value(u"eventKey"_s).toString();
    EXPECT_EQ(kept, GetParam().kept);
    EXPECT_EQ(page.nextCursor, GetParam().nextCursor);
}

// Entries that are not objects are dropped, while an empty object is kept: {} gives "" in the
// list. The cursor is turned into text, so 42 becomes "42", but null means there is no next page
// and must not become a text. A reply of the wrong shape gives an empty page without a cursor.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatePageReading,
    ::testing::Values(
        StatePageCase{
            "mixedItems",
            R"({"data": {"items": [{"eventKey": "a"}, "b", 3, {"eventKey": "c"}], "nextCursor": "n1"}})",
            {u"a"_s, u"c"_s},
            u"n1"_s},
        StatePageCase{"numericCursor", R"({"items": [], "nextCursor": 42})", {}, u"42"_s},
        StatePageCase{"nullCursor",
                      R"({"items": [{}, {"eventKey": "d"}], "nextCursor": null})",
                      {u""_s, u"d"_s},
                      std::nullopt},
        StatePageCase{"itemsNotAList", R"({"items": {"a": 1}})", {}, std::nullopt},
        StatePageCase{"notAnObject", R"([1, 2])", {}, std::nullopt}),
    [](const auto &p) { return std::string(p.param.name); });

// ---- validation and semantic keys ----

struct PayloadCase {
    const char *name;
    const char *payload;
    bool valid;
    // Expected for refused payloads as well, since the key is worked out without regard to
    // validity. QString() compares equal to an empty text, so these cases do not tell the two
    // apart.
    QString key;
};

class PayloadRules : public ::testing::TestWithParam<PayloadCase> {};

// Both rules get the same map, and neither result depends on the other. Code that uses the key
// must check validity for itself.
TEST_P(PayloadRules, ValidatesAndNamesTheEvent)
{
    const QVariantMap p = payload(GetParam().payload);
    EXPECT_EQ(isValidNotificationPayload(p), GetParam().valid);
    EXPECT_EQ(semanticKey(p), GetParam().key);
}

// Schema 2 needs an event key that is more than spaces; schema 1 does not, and 3 is refused. Blank
// ids fail validation, yet the key takes them untrimmed, as in "assistant: ". For an action, a
// requestId that is present names the event even when empty, giving "action:"; otherwise the runId
// does. A run makes an action valid only together with its taskId, and a conversation is needed in
// either case.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadRules,
    ::testing::Values(
        PayloadCase{"answer", R"({"schemaVersion": "1", "recipientUserId": "u", "type": "assistant_completed",
                                  "conversationId": "c", "messageId": "m"})",
                    true, u"assistant:m"_s},
        PayloadCase{"schemaTwoWithKey", R"({"schemaVersion": "2", "recipientUserId": "u", "eventKey": "e",
                                            "type": "assistant_completed", "conversationId": "c", "messageId": "m"})",
                    true, u"assistant:m"_s},
        PayloadCase{"schemaTwoWithoutKey", R"({"schemaVersion": "2", "recipientUserId": "u", "eventKey": "  ",
                                               "type": "assistant_completed", "conversationId": "c", "messageId": "m"})",
                    false, u"assistant:m"_s},
        PayloadCase{"schemaThree", R"({"schemaVersion": "3", "recipientUserId": "u", "type": "promotion",
                                       "campaignId": "p"})",
                    false, u"campaign:p"_s},
        PayloadCase{"blankRecipient", R"({"schemaVersion": "1", "recipientUserId": " ", "type": "promotion",
                                          "campaignId": "p"})",
                    false, u"campaign:p"_s},
        PayloadCase{"blankMessageId",
                    R"({"schemaVersion": "1", "recipientUserId": "u", "type": "assistant_completed",
                                          "conversationId": "c", "messageId": " "})",
                    false, u"assistant: "_s},
        PayloadCase{"scheduledResult",
                    R"({"schemaVersion": "1", "recipientUserId": "u", "type": "scheduled_result",
                                           "taskId": "t", "runId": "r"})",
                    true, u"scheduled:r"_s},
        PayloadCase{"actionByRequest",
                    R"({"schemaVersion": "1", "recipientUserId": "u", "type": "action_required",
                                           "conversationId": "c", "requestId": "q", "eventId": "e"})",
                    true, u"action:q"_s},
        PayloadCase{"actionEmptyRequestStillNamesIt",
                    R"({"schemaVersion": "1", "recipientUserId": "u", "type": "action_required",
                        "conversationId": "c", "requestId": "", "eventId": "e"})",
                    true, u"action:"_s},
        PayloadCase{"actionByRun",
                    R"({"schemaVersion": "1", "recipientUserId": "u", "type": "action_required",
                                       "conversationId": "c", "taskId": "t", "runId": "r"})",
                    true, u"action:r"_s},
        PayloadCase{"actionRunWithoutTask", R"({"schemaVersion": "1", "recipientUserId": "u",
                                                "type": "action_required", "conversationId": "c", "runId": "r"})",
                    false, u"action:r"_s},
        PayloadCase{"actionWithoutConversation", R"({"schemaVersion": "1", "recipientUserId": "u",
                                                     "type": "action_required", "requestId": "q"})",
                    false, u"action:q"_s},
        PayloadCase{"productUpdate", R"({"schemaVersion": 1, "recipientUserId": "u", "type": "product_update",
                                         "campaignId": "p"})",
                    true, u"campaign:p"_s},
        PayloadCase{"unknownTypeWithoutCampaign", R"({"schemaVersion": "1", "recipientUserId": "u",
                                                      "type": "other"})",
                    false, QString()},
        PayloadCase{"nullCampaign", R"({"schemaVersion": "1", "recipientUserId": "u", "type": "promotion",
                                        "campaignId": null})",
                    false, QString()}),
    [](const auto &p) { return std::string(p.param.name); });

// ---- the presentation test ----

struct PresentationCase {
    const char *name;
    // An empty {} here is the state before anything is loaded: no authorization read, no
    // preferences, and delivery on.
    NotificationAccessState access;
    QString type;
    bool expected;
};

class PresentationTest : public ::testing::TestWithParam<PresentationCase> {};

// Delivery, authorization and the preference for the type each have to let the notification
// through. The cases change one of them at a time, so a false has one cause.
TEST_P(PresentationTest, GatesOnDeliveryAuthorizationAndPreferences)
{
    EXPECT_EQ(canPresentNotificationType(GetParam().access, GetParam().type), GetParam().expected);
}

// The authorization stays unread. That does not block presentation, so a false from these states
// comes from the preference.
NotificationAccessState withPreferences(OsvaraNotificationPreferences p)
{
    NotificationAccessState s;
    s.preferences = p;
    return s;
}
// The preferences stay unloaded, so the result rests on the authorization and on what each type
// does without preferences.
NotificationAccessState withAuthorization(NotificationAuthorization a)
{
    NotificationAccessState s;
    s.authorization = a;
    return s;
}
NotificationAccessState deliveryOff()
{
    NotificationAccessState s;
    s.deliveryEnabled = false;
    return s;
}

// Before anything is loaded, answers and product updates may be shown but promotions may not:
// those wait for a loaded preference that is on. An authorization that has been read as denied or
// not determined blocks, whereas provisional counts as allowed. A type the rules do not know is
// not shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresentationTest,
    ::testing::Values(PresentationCase{"unloadedAnswer", {}, u"assistant_completed"_s, true},
                      PresentationCase{"unloadedProductUpdate", {}, u"product_update"_s, true},
                      PresentationCase{"unloadedPromotion", {}, u"promotion"_s, false},
                      PresentationCase{"unknownType", {}, u"other"_s, false},
                      PresentationCase{"deliveryOff", deliveryOff(), u"assistant_completed"_s, false},
                      PresentationCase{"denied", withAuthorization(NotificationAuthorization::denied),
                                       u"action_required"_s, false},
                      PresentationCase{"notDetermined",
                                       withAuthorization(NotificationAuthorization::notDetermined),
                                       u"action_required"_s, false},
                      PresentationCase{"provisional",
                                       withAuthorization(NotificationAuthorization::provisional),
                                       u"action_required"_s, true},
                      PresentationCase{"answersOff", withPreferences({false, true, true, false, true}),
                                       u"assistant_completed"_s, false},
                      PresentationCase{"schedulesOff", withPreferences({true, false, true, false, true}),
                                       u"scheduled_result"_s, false},
                      PresentationCase{"promotionsOn", withPreferences({true, true, true, true, true}),
                                       u"promotion"_s, true}),
    [](const auto &p) { return std::string(p.param.name); });

// ---- previews ----

struct PreviewCase {
    const char *name;
    QString input;
    QString expected;
};

class Preview : public ::testing::TestWithParam<PreviewCase> {};

// One call does both the cleaning and the shortening, so the limit applies to the cleaned text,
// and a text that is empty after cleaning gets the fixed sentence.
TEST_P(Preview, StripsMarksAndShortens)
{
    EXPECT_EQ(sanitizeRealtimePreview(GetParam().input), GetParam().expected);
}

// Images and addresses go entirely, the latter in capitals too, while bold, code and quote marks
// go and leave their words. The gaps close up to one space, also across lines. Up to 180
// characters stay as they are. A longer text is cut to 177 and gets an ellipsis, so 200 letters
// become 178 characters. If the cut ends on a space, that space goes first: 176 letters and the
// ellipsis remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, Preview,
    ::testing::Values(
        PreviewCase{"wordsImageBoldAddress",
                    u"Hello ![chart](https://x.test/a.png) world **bold** HTTPS://example.com/x?y=1"_s,
                    u"Hello world bold"_s},
        PreviewCase{"blank", u"  \n "_s, u"Your response is ready."_s},
        PreviewCase{"onlyMarks", u"### --- ***"_s, u"Your response is ready."_s},
        PreviewCase{"exactly180", QString(180, u'a'), QString(180, u'a')},
        PreviewCase{"letters200", QString(200, u'a'), QString(177, u'a') + QChar(0x2026)},
        PreviewCase{"cutAtASpace", QString(176, u'a') + u" bbbbbbbbbbbbbbbbbbbbbbbbbbbb"_s,
                    QString(176, u'a') + QChar(0x2026)},
        PreviewCase{"quoteAndCode", u"> `code`\n\n_under_"_s, u"code under"_s}),
    [](const auto &p) { return std::string(p.param.name); });

// ---- opening ----

struct OpenCase {
    const char *name;
    const char *request;
    std::optional<QString> currentRoute;
    // Decides how detail is read: the same field holds a route, an address or the short form of an
    // intent. For nothing, the detail is not compared.
    NotificationOpenTarget::Kind kind;
    QString detail; // the route pushed, the address opened, or the intent in short
};

// Puts an intent into one line so that a case can state it as text. Parts that are absent add
// nothing, so "work c1" also says that there is no reply context and no task.
QString intentText(const core::ShellIntent &intent)
{
    // Indexed with the number of the destination, so the order must follow the enum, and a new
    // destination needs its name here before a case can reach it.
    static const char *names[] = {"discover", "work", "scheduled", "journey"};
    QString text = QString::fromLatin1(names[int(intent.destination)]);
    if (intent.chatArgs) {
        text += u' ' + intent.chatArgs->value(u"conversationId"_s).toString();
        // The reply context is added only when it is not empty, as name, task, run and blocker
        // with slashes between them. A part missing inside it would leave two slashes side by side
        // and fail the comparison.
        const QVariantMap reply = intent.chatArgs->value(u"replyContext"_s).toMap();
        if (!reply.isEmpty())
            text += u' ' + reply.value(u"taskName"_s).toString() + u'/' +
                    reply.value(u"taskId"_s).toString() + u'/' + reply.value(u"runId"_s).toString() + u'/' +
                    reply.value(u"blockerKind"_s).toString();
    }
    if (intent.scheduledTaskId)
        text += u' ' + *intent.scheduledTaskId;
    return text;
}

class Opening : public ::testing::TestWithParam<OpenCase> {};

// The payload passes through the same two steps each time: it is made into an open request, and
// that is resolved against the current route and the allowed hosts. Nothing is opened or pushed
// here; the test looks only at the target.
TEST_P(Opening, LeadsWhereTheRequestSays)
{
    const QStringList hosts = allowedWebHostsFor(u"osvara.app"_s);
    const NotificationOpenTarget target = resolveNotificationOpen(
        openRequestFromPayload(payload(GetParam().request)), GetParam().currentRoute, hosts);
    // A wrong kind ends the test here, because the switch would otherwise read a field that
    // belongs to another kind.
    ASSERT_EQ(target.kind, GetParam().kind);
    switch (target.kind) {
    case NotificationOpenTarget::Kind::intent:
        EXPECT_EQ(intentText(target.intent), GetParam().detail);
        break;
    case NotificationOpenTarget::Kind::pushRoute:
        EXPECT_EQ(target.routeName, GetParam().detail);
        break;
    case NotificationOpenTarget::Kind::openUrl:
        EXPECT_EQ(target.url.toString(), GetParam().detail);
        break;
    case NotificationOpenTarget::Kind::nothing:
        break;
    }
}

using K = NotificationOpenTarget::Kind;
// A campaign with an unknown route falls back to the chat, and one whose route is already current
// does nothing. An address needs https and a host that matches as a whole, so one that merely
// begins with "osvara.app" is refused. Ids are trimmed: " c1 " opens c1, while a blank one leads
// nowhere. A reply context needs the blocker, the task and the run together; its name, "Scheduled
// task", is not in the request. The scheduled routes work whatever the type, and details without a
// task lead nowhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, Opening,
    ::testing::Values(
        OpenCase{"promotionFiles", R"({"type": "promotion", "route": "/files"})", u"/home"_s, K::pushRoute,
                 u"/files"_s},
        OpenCase{"promotionUnknownRoute", R"({"type": "promotion", "route": "/somewhere"})", u"/home"_s,
                 K::pushRoute, u"/ChatPage"_s},
        OpenCase{"productUpdateServices", R"({"type": "product_update", "route": "/services"})", u"/home"_s,
                 K::intent, u"discover"_s},
        OpenCase{"campaignOnTheCurrentRoute", R"({"type": "promotion", "route": "/files"})", u"/files"_s,
                 K::nothing, QString()},
        OpenCase{"httpsAllowedHost",
                 R"({"type": "promotion", "route": "", "url": "https://osvara.app/news"})", std::nullopt,
                 K::openUrl, u"https://osvara.app/news"_s},
        OpenCase{"httpsWwwHost", R"({"type": "promotion", "url": "https://www.osvara.app/a"})", std::nullopt,
                 K::openUrl, u"https://www.osvara.app/a"_s},
        OpenCase{"httpAllowedHost", R"({"type": "promotion", "url": "http://osvara.app/news"})", std::nullopt,
                 K::nothing, QString()},
        OpenCase{"otherHost", R"({"type": "promotion", "url": "https://osvara.app.evil.test/"})",
                 std::nullopt, K::nothing, QString()},
        OpenCase{"conversation",
                 R"({"type": "assistant_completed", "route": "/ChatPage", "conversationId": " c1 "})",
                 u"/home"_s, K::intent, u"work c1"_s},
        OpenCase{"conversationWithoutId", R"({"route": "/ChatPage", "conversationId": "  "})", u"/home"_s,
                 K::nothing, QString()},
        OpenCase{"replyContext", R"({"type": "action_required", "route": "/ChatPage", "conversationId": "c1",
                                     "blockerKind": "input_required", "taskId": "t1", "runId": "r1"})",
                 u"/home"_s, K::intent, u"work c1 Scheduled task/t1/r1/input_required"_s},
        OpenCase{"replyContextWithoutRun", R"({"route": "/ChatPage", "conversationId": "c1",
                                               "blockerKind": "input_required", "taskId": "t1"})",
                 u"/home"_s, K::intent, u"work c1"_s},
        OpenCase{"scheduledTasksAnyType", R"({"type": "assistant_completed", "route": "/scheduled-tasks"})",
                 u"/home"_s, K::intent, u"scheduled"_s},
        OpenCase{"taskDetails", R"({"route": "/scheduled-task-details", "taskId": " t9 "})", u"/home"_s,
                 K::intent, u"scheduled t9"_s},
        OpenCase{"taskDetailsWithoutTask", R"({"route": "/scheduled-task-details"})", u"/home"_s, K::nothing,
                 QString()}),
    [](const auto &p) { return std::string(p.param.name); });

// A blank route and an unknown one differ: blank gives no route at all, which leaves room for an
// address, while "/account" gives the chat. Known routes come back trimmed.
TEST(CampaignRoutes, ResolveToThemselvesOrTheChat)
{
    EXPECT_EQ(resolveNotificationCampaignRoute(u"  "_s), std::nullopt);
    EXPECT_EQ(resolveNotificationCampaignRoute(u" /integrations "_s), u"/integrations"_s);
    EXPECT_EQ(resolveNotificationCampaignRoute(u"/account"_s), u"/ChatPage"_s);
    EXPECT_EQ(allowedWebHostsFor(u"www.Osvara.app"_s), (QStringList{u"osvara.app"_s, u"www.osvara.app"_s}));
}

// ---- viewing rules ----

struct ViewingCase {
    const char *name;
    const char *payload;
    std::optional<QString> route;
    // What the top route was opened with. The cases use a map with a taskId, a bare string holding
    // the id, or an empty value for none.
    QVariant arguments;
    bool expected;
};

class Viewing : public ::testing::TestWithParam<ViewingCase> {};

TEST_P(Viewing, ComparesWithTheTopRoute)
{
    // Tells whether a conversation is on screen; here exactly one id is. The rule asks this
    // function and does not look for the conversation in the route's arguments.
    auto viewing = [](const QString &c) { return c == u"c-on-screen"_s; };
    EXPECT_EQ(alreadyViewing(payload(GetParam().payload), GetParam().route, GetParam().arguments, viewing),
              GetParam().expected);
}

// For a chat the function decides, not the route: with "/home" on top the visible conversation
// still counts, and with "/ChatPage" on top another conversation does not. Other routes are
// compared by name, and two absent ones count as equal. Task details must also match in their id,
// so t2 on screen does not hide a notification for t1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Viewing,
    ::testing::Values(
        ViewingCase{"chatOnScreen",
                    R"({"route": "/ChatPage", "conversationId": "c-on-screen"})",
                    u"/home"_s,
                    {},
                    true},
        ViewingCase{
            "chatElsewhere", R"({"route": "/ChatPage", "conversationId": "c2"})", u"/ChatPage"_s, {}, false},
        ViewingCase{"sameRoute", R"({"route": "/files"})", u"/files"_s, {}, true},
        ViewingCase{"bothAbsent", R"({})", std::nullopt, {}, true},
        ViewingCase{"routeAbsentTopNamed", R"({})", u"/files"_s, {}, false},
        ViewingCase{"taskOnScreenMap", R"({"route": "/scheduled-task-details", "taskId": "t1"})",
                    u"/scheduled-task-details"_s, QVariantMap{{u"taskId"_s, u"t1"_s}}, true},
        ViewingCase{"otherTaskString", R"({"route": "/scheduled-task-details", "taskId": "t1"})",
                    u"/scheduled-task-details"_s, u"t2"_s, false}),
    [](const auto &p) { return std::string(p.param.name); });

// Both conditions are needed: an unknown type is shown even while its destination is visible, and
// a known type is shown when it is not.
TEST(Suppression, OnlyTheFiveTypesWhileViewing)
{
    EXPECT_TRUE(suppressForegroundForVisibleDestination(true, u"promotion"_s));
    EXPECT_FALSE(suppressForegroundForVisibleDestination(true, u"other"_s));
    EXPECT_FALSE(suppressForegroundForVisibleDestination(false, u"assistant_completed"_s));
}

// ---- realtime payloads ----

TEST(RealtimePayload, StepsIntoPayloadThenData)
{
    // Each step is taken only if the key holds an object. Here both are, so the id is found two
    // levels down.
    EXPECT_EQ(mapPayload(json(R"({"payload": {"data": {"id": "m"}}})")).value(u"id"_s).toString(), u"m"_s);
    // A null payload is passed over, and data is then looked up at the level already reached, not
    // given up.
    EXPECT_EQ(mapPayload(json(R"({"payload": null, "data": {"id": "d"}})")).value(u"id"_s).toString(),
              u"d"_s);
    // A payload that is text cannot be stepped into, so the outer map is the result and its own id
    // is found.
    EXPECT_EQ(mapPayload(json(R"({"id": "top", "payload": "text"})")).value(u"id"_s).toString(), u"top"_s);
    // A root that is not an object gives an empty map, so callers can look up keys without
    // checking first.
    EXPECT_TRUE(mapPayload(json(R"([1])")).isEmpty());
    // A payload in which all six fields have accepted values, used as the base for the refusal
    // below.
    const QJsonObject eligible =
        json(R"({"role": "assistant", "agentType": "assistant_text", "phase": "final_answer",
        "durability": "transcript", "rowKind": "transcript.assistant", "channelType": "websocket"})")
            .toObject();
    EXPECT_TRUE(isEligibleAssistantTimelinePayload(eligible));
    // insert replaces the value under an existing key, so the copy differs from the accepted
    // payload in its phase alone. The refusal therefore comes from the phase.
    QJsonObject draft = eligible;
    draft.insert(u"phase"_s, u"draft"_s);
    EXPECT_FALSE(isEligibleAssistantTimelinePayload(draft));
}

} // namespace
