// The open request read from a push payload: each field from its key as text, untrimmed (numbers
// with up to 17 significant digits), absent or null keys empty, the acknowledgement id never taken
// from the payload. And whose a request is.
#include "feature/notifications/notification_open_request.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

QVariantMap openPayload(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object().toVariantMap();
}

TEST(OpenRequestFromPayload, TakesEachFieldFromItsKeyUntrimmed)
{
    NotificationOpenRequest expected;
    expected.type = u"action_required"_s;
    expected.route = u"/ChatPage"_s;
    expected.conversationId = u" c1 "_s;
    expected.taskId = u"t1"_s;
    expected.runId = u"r1"_s;
    expected.blockerKind = u"input_required"_s;
    expected.url = u"https://osvara.app/news"_s;
    expected.recipientUserId = u"user-7 "_s;
    EXPECT_EQ(openRequestFromPayload(openPayload(R"({"type": "action_required", "route": "/ChatPage",
        "conversationId": " c1 ", "taskId": "t1", "runId": "r1", "blockerKind": "input_required",
        "url": "https://osvara.app/news", "recipientUserId": "user-7 ", "notificationId": "n1",
        "_pendingNotificationId": "n1", "schemaVersion": "1", "messageId": "m1"})")),
              expected);
}

TEST(OpenRequestFromPayload, NumbersAreTextAndAbsentOrNullKeysEmpty)
{
    const NotificationOpenRequest request =
        openRequestFromPayload(openPayload(R"({"taskId": 42, "runId": 1.5, "route": null, "type": true})"));
    EXPECT_EQ(request.taskId, u"42"_s);
    EXPECT_EQ(request.runId, u"1.5"_s);
    EXPECT_EQ(request.type, u"true"_s);
    EXPECT_TRUE(request.route.isEmpty());
    EXPECT_TRUE(request.conversationId.isEmpty());
    EXPECT_TRUE(request.ackOpenedId.isEmpty());
    EXPECT_EQ(openRequestFromPayload({}), NotificationOpenRequest());
}

TEST(OpenRequestBelongsTo, TheTrimmedRecipientIsTheSignedInUser)
{
    NotificationOpenRequest request;
    request.recipientUserId = u" user-7 "_s;
    EXPECT_TRUE(openRequestBelongsTo(request, u"user-7"_s));
    EXPECT_FALSE(openRequestBelongsTo(request, u"user-8"_s));
    EXPECT_FALSE(openRequestBelongsTo(request, std::nullopt));
    EXPECT_FALSE(openRequestBelongsTo(NotificationOpenRequest(), u"user-7"_s)); // a realtime open
}

} // namespace
