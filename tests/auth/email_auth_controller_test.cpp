// E-mail code sign-in against the stand-in backend: the whole road, the server's and the
// fallback messages, incomplete replies, the busy guard, and nothing stored half-way.
#include "auth/email_auth_controller.h"
#include "auth_test_env.h"
#include "dev_server_suite.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using auth::EmailAuthController;

namespace {

// Gives each test a fresh session, client and controller against the running server, so no sign-in
// or error state carries over through them.
class EmailAuthControllerTest : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        DevServerSuite::SetUp();
        stack = std::make_unique<test::AuthStack>(server->url());
        controller = std::make_unique<EmailAuthController>(stack->service);
    }
    void TearDown() override
    {
        // The controller shares the stack's service, so it goes before the stack.
        controller.reset();
        stack.reset();
    }
    // Asks the backend for the code it issued to this address, in place of reading the e-mail. It
    // has a useful answer only after requestCode has finished for the same address.
    QString codeFor(const QString &email)
    {
        return server->get(u"/__control/auth/otp?email="_s + email).value(u"code"_s).toString();
    }
    // Makes the backend answer a request to this path with the given reply. The HTTP status is
    // separate from the statusCode inside the body, so a test of a failure sets both; the default
    // of 200 suits replies that succeed but lack fields.
    void failNext(const QString &path, const QJsonObject &body, int status = 200)
    {
        server->post(u"/__control/fail"_s, {{u"path"_s, path}, {u"status"_s, status}, {u"body"_s, body}});
    }

    std::unique_ptr<test::AuthStack> stack;
    std::unique_ptr<EmailAuthController> controller;
};

TEST_F(EmailAuthControllerTest, CodeRequestThenVerificationSignsIn)
{
    std::vector<QString> events;
    // Only the fourth hook is filled in; it receives the event's name, its parameters and a flag.
    session::QentAuth::setAnalyticsHooks(
        {{}, {}, {}, [&](const QString &name, const QVariantMap &p, bool flow) {
             EXPECT_EQ(p.value(u"auth_provider"_s).toString(), u"email"_s);
             EXPECT_FALSE(flow);
             events.push_back(name);
         }});
    // The address is new to the backend, which is why the event expected below is sign_up and not
    // login.
    const auto challenge = test::settle(controller->requestCode(u"new@b.co"_s));
    ASSERT_TRUE(challenge.has_value());
    EXPECT_FALSE(challenge->otpSessionId.isEmpty());
    EXPECT_GT(challenge->resendAvailableAt, QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(controller->state().isBusy);

    // Verification needs the session id from this very challenge along with the code and the
    // address.
    const auto reply =
        test::settle(controller->verifyCode(codeFor(u"new@b.co"_s), u"new@b.co"_s, challenge->otpSessionId));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(session::QentAuth::isLoggeIn());
    EXPECT_TRUE(session::QentAuth::token().has_value());
    EXPECT_TRUE(stack->env.keychain->values().contains(session::kRefreshTokenKey));
    EXPECT_EQ(events, std::vector<QString>{u"sign_up"_s});
    // Success leaves the state equal to a default one, so neither the busy mark nor an old message
    // remains.
    EXPECT_EQ(controller->state(), auth::EmailAuthUiState{});
}

TEST_F(EmailAuthControllerTest, WrongCodeShowsTheServersMessageAndStoresNothing)
{
    const auto challenge = test::settle(controller->requestCode(u"w@b.co"_s));
    ASSERT_TRUE(challenge.has_value());
    // Chooses a code that is sure to be wrong: normally 000000, but 111111 if the backend happened
    // to issue 000000.
    const QString wrong = codeFor(u"w@b.co"_s) == u"000000"_s ? u"111111"_s : u"000000"_s;
    EXPECT_FALSE(
        test::settle(controller->verifyCode(wrong, u"w@b.co"_s, challenge->otpSessionId)).has_value());
    EXPECT_EQ(controller->state().errorMessage, u"That code is not correct. Check it and try again."_s);
    EXPECT_FALSE(session::QentAuth::isLoggeIn());
    // The keychain is checked as well as the login state, so a refused code cannot leave a refresh
    // token behind.
    EXPECT_TRUE(stack->env.keychain->values().isEmpty());
}

// An empty message marks a case that should succeed; otherwise it is the exact text the user
// should see.
struct RequestCase {
    const char *name;
    QJsonObject body;
    int status;
    const char *message;
};

TEST_F(EmailAuthControllerTest, CodeRequestRepliesThatFail)
{
    // The first reply has no data object and a numeric id, and is still accepted, with 12 read as
    // the text "12". A missing expiry and an id of one blank both count as incomplete. A 400 shows
    // the server's own words, while a 500 hides them behind a fixed apology.
    const std::vector<RequestCase> cases = {
        {"fields on top, no data",
         {{u"statusCode"_s, 200},
          {u"otpSessionId"_s, 12},
          {u"expiresAt"_s, u"2030-01-01T00:00:00Z"_s},
          {u"resendAvailableAt"_s, u"2030-01-01T00:00:00Z"_s}},
         200,
         ""},
        {"no expiresAt",
         {{u"statusCode"_s, 200},
          {u"data"_s,
           QJsonObject{{u"otpSessionId"_s, u"s"_s}, {u"resendAvailableAt"_s, u"2030-01-01T00:00:00Z"_s}}}},
         200,
         "The sign-in code response was incomplete. Try again."},
        {"blank session id",
         {{u"statusCode"_s, 200},
          {u"data"_s, QJsonObject{{u"otpSessionId"_s, u" "_s},
                                  {u"expiresAt"_s, u"2030-01-01T00:00:00Z"_s},
                                  {u"resendAvailableAt"_s, u"2030-01-01T00:00:00Z"_s}}}},
         200,
         "The sign-in code response was incomplete. Try again."},
        {"failed without message", {{u"statusCode"_s, 429}}, 429, "Response received"},
        {"server's message",
         {{u"statusCode"_s, 400}, {u"message"_s, u"Enter a valid email address."_s}},
         400,
         "Enter a valid email address."},
        {"server fault",
         {{u"statusCode"_s, 500}, {u"message"_s, u"secret"_s}},
         500,
         "sorry its our fault, please try again later."},
    };
    // One controller goes through the cases in turn, so each also shows that the error before it
    // does not block a new request.
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The reply has to be arranged before the request goes out.
        failNext(session::kEmailRequestPath, c.body, c.status);
        const auto challenge = test::settle(controller->requestCode(u"x@b.co"_s));
        if (QByteArray(c.message).isEmpty()) {
            ASSERT_TRUE(challenge.has_value());
            EXPECT_EQ(challenge->otpSessionId, u"12"_s);
        } else {
            EXPECT_FALSE(challenge.has_value());
            EXPECT_EQ(controller->state().errorMessage, QString::fromUtf8(c.message));
        }
        EXPECT_FALSE(controller->state().isBusy);
    }
}

TEST_F(EmailAuthControllerTest, VerificationWithUserButNoTokenIsIncomplete)
{
    // The status is 200 and a user is present, but there is no accessToken, so the success status
    // alone must not sign anyone in.
    failNext(session::kEmailVerifyPath,
             {{u"statusCode"_s, 200}, {u"data"_s, QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, u"u"_s}}}}}});
    EXPECT_FALSE(test::settle(controller->verifyCode(u"123456"_s, u"a@b.co"_s, u"s"_s)).has_value());
    EXPECT_EQ(controller->state().errorMessage, u"The sign-in response was incomplete. Try again."_s);
    EXPECT_FALSE(session::QentAuth::isLoggeIn());
}

TEST_F(EmailAuthControllerTest, VerificationWithoutIsNewUserRecordsLogin)
{
    QString event;
    session::QentAuth::setAnalyticsHooks(
        {{}, {}, {}, [&](const QString &name, const QVariantMap &, bool) { event = name; }});
    // The reply leaves out isNewUser, which must count as a returning user and so give login. It
    // has no refresh token either, and the sign-in still succeeds.
    failNext(session::kEmailVerifyPath, {{u"statusCode"_s, 200},
                                         {u"data"_s, QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, u"u"_s}}},
                                                                 {u"accessToken"_s, u"a"_s}}}});
    EXPECT_TRUE(test::settle(controller->verifyCode(u"123456"_s, u"a@b.co"_s, u"s"_s)).has_value());
    EXPECT_EQ(event, u"login"_s);
}

TEST_F(EmailAuthControllerTest, UnreachableBackendGivesTheConnectionMessage)
{
    // A second stack whose address has no server behind it, so the connection itself fails and
    // there is no reply to take a message from.
    test::AuthStack offline(QUrl(u"http://127.0.0.1:1"_s));
    EmailAuthController c(offline.service);
    EXPECT_FALSE(test::settle(c.requestCode(u"a@b.co"_s)).has_value());
    EXPECT_EQ(c.state().errorMessage, u"Please check your internet connection."_s);
}

TEST_F(EmailAuthControllerTest, SecondCallWhileBusyReturnsNoneWithoutTouchingTheState)
{
    // The spy is attached before the first call, so it also sees the change to busy.
    QSignalSpy changes(controller.get(), &EmailAuthController::stateChanged);
    // The first request is deliberately not waited for, so that the second call meets a busy
    // controller.
    auto first = controller->requestCode(u"busy@b.co"_s);
    ASSERT_TRUE(controller->state().isBusy);
    auto second = controller->verifyCode(u"123456"_s, u"busy@b.co"_s, u"s"_s);
    // The refused call is finished as soon as it returns, without sending anything to wait for.
    ASSERT_TRUE(second.isFinished());
    EXPECT_FALSE(second.result().has_value());
    // The single change is the first call turning busy; a refused call that touched the state
    // would make it 2.
    EXPECT_EQ(changes.count(), 1);
    // Waiting here shows that the refused call did no harm to the first one, and lets it end
    // before the controller is destroyed.
    EXPECT_TRUE(test::settle(first).has_value());
}

TEST_F(EmailAuthControllerTest, ClearErrorKeepsBusyAndIsSilentWithoutError)
{
    QSignalSpy changes(controller.get(), &EmailAuthController::stateChanged);
    // There is no error yet, so clearing must not announce a change to listeners.
    controller->clearError();
    EXPECT_EQ(changes.count(), 0);
    // A refused request is the way to get a real error into the state for the second half of the
    // test.
    failNext(session::kEmailRequestPath, {{u"statusCode"_s, 400}, {u"message"_s, u"m"_s}}, 400);
    (void)test::settle(controller->requestCode(u"x@b.co"_s));
    ASSERT_TRUE(controller->state().hasError());
    controller->clearError();
    EXPECT_FALSE(controller->state().hasError());
    EXPECT_FALSE(controller->state().isBusy);
}

} // namespace
