// The chat page's greeting and balance against the stand-in backend, read through the profile and
// credit controllers as the application wires them: after sign-in they are the user's own, and the
// page of the next user to sign in never shows the first user's name or balance.
#include "app/profile_chat_credits.h"
#include "dev_server_session.h"
#include "fake_chat_controller.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/profile/controller/profile_scope.h"
#include "session_env.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

// Signs two users in one after the other over one HTTP client and one ProfileScope, and builds a
// new chat page for each. The backend's control calls set a user's name and balance, the scope's
// controllers load them, and ProfileChatCredits hands them to the page as greeting and balance.
// Because the scope outlives the pages, whatever it kept from the first user would show on the
// second page. The order is therefore sign in, build and open the page, close it, log out, and
// only then sign in the next user.
class ChatProfileCredits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        test::connectWithSession(*client, server);
    }

    // The name and balance are set on the backend before test::signIn, so whatever the client
    // loads once signed in already carries them.
    void signIn(const QString &email, const QString &name, qint64 balance)
    {
        server.post(u"/__control/auth/session"_s, {{u"email"_s, email}});
        server.post(u"/__control/auth/patch-user"_s, {{u"email"_s, email}, {u"name"_s, name}});
        server.post(u"/__control/billing/balance"_s,
                    {{u"email"_s, email}, {u"balance"_s, QJsonObject{{u"balanceCredits"_s, balance}}}});
        test::signIn(server, email);
    }
    void logOut()
    {
        // The scope ends first, while the session still names the user, and the session is closed
        // after it.
        scope.endUserScope();
        (void)await(session::QentAuth::logout());
    }

    // The signed-in user's chat page, as boot builds one for each user's chat controller.
    std::unique_ptr<test::FakeChatController> chatPage()
    {
        auto page = std::make_unique<test::FakeChatController>();
        chat::ChatPageServices services;
        services.profile = std::make_shared<app::ProfileChatCredits>(scope);
        page->page()->setServices(services);
        return page;
    }

    test::SessionEnv env;
    test::DevServer server;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<chat::MessageNetworkService> messages = std::make_shared<chat::MessageNetworkService>(
        core::QentLogger::load(u"MessageService"_s),
        std::make_shared<chat::MessageNetworkRepository>(client));
    std::shared_ptr<profile::ProfileNetworkService> profile =
        std::make_shared<profile::ProfileNetworkService>(
            core::QentLogger::load(u"ProfileNetworkService"_s),
            std::make_shared<profile::ProfileNetworkRepository>(client));
    // Declared last because it takes messages and profile, which are built from client; members
    // are initialised in this order and destroyed in reverse.
    profile::ProfileScope scope{messages, profile, [] { return session::QentAuth::curentUser(); }};
};

TEST_F(ChatProfileCredits, TheGreetingAndBalanceAreTheSignedInUsersAndNeverThePreviousOnes)
{
    signIn(u"ada@example.com"_s, u"Ada Lovelace"_s, 900);
    auto first = chatPage();
    first->page()->open({}, true);
    ASSERT_TRUE(
        test::waitFor([&] { return first->page()->greeting() == u"What should we work on, Ada?"_s; }, 10000))
        << first->page()->greeting().toStdString();
    ASSERT_TRUE(test::waitFor([&] { return first->page()->balanceCredits() == 900; }, 10000));
    first->page()->close();
    logOut();
    first.reset(); // the user's chat controller goes at logout

    signIn(u"grace@example.com"_s, u"Grace Hopper"_s, 250);
    auto next = chatPage();
    // Both lists start with what the page shows before it opens and then take every
    // profileChanged, so a leftover that is on show only briefly is caught too. Checking the final
    // greeting alone would miss it.
    QStringList greetings{next->page()->greeting()};
    QList<qint64> balances{next->page()->balanceCredits()};
    QObject::connect(next->page(), &chat::ChatPageController::profileChanged, next.get(), [&] {
        greetings << next->page()->greeting();
        balances << next->page()->balanceCredits();
    });
    next->page()->open({}, true);
    ASSERT_TRUE(test::waitFor(
        [&] {
            return next->page()->greeting() == u"What should we work on, Grace?"_s &&
                   next->page()->balanceCredits() == 250;
        },
        10000))
        << next->page()->greeting().toStdString() << " " << next->page()->balanceCredits();
    EXPECT_FALSE(greetings.join(u'|').contains(u"Ada"_s)) << greetings.join(u'|').toStdString();
    // Grace's balance is 250, so a 900 in the list could only be Ada's.
    EXPECT_FALSE(balances.contains(900));
}

} // namespace
