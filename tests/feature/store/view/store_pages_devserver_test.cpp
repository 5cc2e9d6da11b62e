// The agent page and the skill page against the stand-in backend, as a new user goes through them:
// enable an agent, following its setup to "Disable", and hand back the change, try an example in Work, rate,
// buy a priced agent through the sheet, and get, enable and try a skill. Real clock, waits on conditions.
#include "core/async/qt_scheduler.h"
#include "dev_server_suite.h"
#include "feature/store/controller/agent_review_controller.h"
#include "feature/store/controller/service_detail_registry.h"
#include "feature/store/view/creator_prompt_detail_controller.h"
#include "feature/store/view/service_detail_page_controller.h"
#include "fixed_bearer_interceptor.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;

namespace {

// The controllers run here without QML, over a real HTTP client. SetUp() brings the server to a
// known state and signs in, openAgent() or openSkill() builds and loads a page controller, and the
// test then presses its actions and waits for the state to follow. Callbacks that would reach the
// rest of the app only record their arguments in the lists below, and requests() asks the server
// what actually arrived.
class StorePagesDevServer : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        DevServerSuite::SetUp();
        // Agents enabled or rated and skills claimed in an earlier run would change the first
        // labels the tests expect. Store and creator data are reset separately.
        server->post(u"/__control/store/reset"_s);
        server->post(u"/__control/creator/reset"_s);
        // Posted after the store reset, so that the reset cannot undo it.
        server->post(u"/__control/store"_s, {{u"stepMs"_s, 50}});
        // The session comes first because its access token goes into the interceptor. Both the
        // address and the token are on the client before a controller sends its first request.
        const QJsonObject session =
            server->post(u"/__control/auth/session"_s, {{u"email"_s, u"pages@example.com"_s}});
        client->setBaseUrl(server->url().toString());
        client->addInterceptor(
            std::make_shared<test::FixedBearerInterceptor>(session.value(u"accessToken"_s).toString()));
        ServiceDetailController::Services s;
        s.service = &service;
        s.scheduler = &scheduler;
        registry = std::make_unique<ServiceDetailRegistry>(s);
    }
    // The pages go before the registry that handed out the agent's detail controller, and all of
    // them before the base class ends its part.
    void TearDown() override
    {
        agentPage.reset();
        skillPage.reset();
        registry.reset();
        DevServerSuite::TearDown();
    }

    // The detail controller comes from the registry, while the review controller is made fresh for
    // each page. An ASSERT in here leaves only this helper, so after a failed load the test body
    // still goes on.
    void openAgent(const QString &id)
    {
        ServiceDetailPageController::Services s;
        s.detail = registry->controller(id);
        s.reviews = std::make_shared<AgentReviewController>(service, id);
        s.client = client;
        s.scheduler = &scheduler;
        s.showSuccess = [this](const QString &t) { successes.append(t); };
        s.showError = [this](const QString &t) { errors.append(t); };
        s.openPromptInWork = [this](const ServicePack &pack, const QString &prompt) {
            inWork.append({pack.id(), prompt});
        };
        agentPage = std::make_unique<ServiceDetailPageController>(std::move(s));
        // There is no QML page to start the load, so the helper does it.
        agentPage->load();
        ASSERT_TRUE(waitFor([&] { return agentPage->state().showContent; }, 20000)) << id.toStdString();
    }
    // Waits for the whole load and then requires the access check to be over, since owned() and
    // enabled() are read right afterwards.
    void openSkill(const QString &id)
    {
        CreatorPromptDetailController::Services s;
        s.client = client;
        s.scheduler = &scheduler;
        s.openWork = [this] { ++workShown; };
        s.sendMessage = [this](const QString &text, const QJsonObject &metadata) {
            sent.append({text, metadata});
        };
        skillPage = std::make_unique<CreatorPromptDetailController>(std::move(s), id);
        (void)test::await(skillPage->load(), 20000);
        ASSERT_FALSE(skillPage->checkingAccess());
    }
    // Counts the requests in the server's own log whose method and path both match exactly. This
    // sees duplicates that the client's state would hide.
    int requests(const QString &method, const QString &path)
    {
        int n = 0;
        for (const QJsonValue r : server->get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            n += r.toObject().value(u"method"_s) == method && r.toObject().value(u"path"_s) == path ? 1 : 0;
        return n;
    }

    // Members are initialised in the order they are declared, and service is built from client, so
    // client must stay above it.
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(client)};
    core::QtScheduler scheduler;
    std::unique_ptr<ServiceDetailRegistry> registry;
    std::unique_ptr<ServiceDetailPageController> agentPage;
    std::unique_ptr<CreatorPromptDetailController> skillPage;
    QStringList successes;
    QStringList errors;
    // Agent id and prompt of each example handed over to Work.
    QList<std::pair<QString, QString>> inWork;
    int workShown = 0;
    // Text and metadata of each message a skill page sent.
    QList<std::pair<QString, QJsonObject>> sent;
};

TEST_F(StorePagesDevServer, AnAgentIsEnabledTriedInWorkAndRated)
{
    openAgent(u"acquired-travel"_s);
    EXPECT_EQ(agentPage->state().header.actionLabel, u"Enable"_s);
    // The header's statuses as the page shows them, from the first step to the end.
    QStringList statuses;
    // Connected before primary() is pressed, so the first step is not missed. Only a change of
    // text is noted: the run A, A, B is kept as A, B.
    QObject::connect(agentPage.get(), &ServiceDetailPageController::stateChanged, agentPage.get(), [&] {
        const QString text = agentPage->state().header.statusText;
        if (statuses.isEmpty() || statuses.last() != text)
            statuses.append(text);
    });
    agentPage->primary();
    // The label turns to "Disable" only at the end of the setup, so this one wait spans all its
    // steps. On a timeout the collected statuses show how far it got.
    ASSERT_TRUE(waitFor([&] { return agentPage->state().header.actionLabel == u"Disable"_s; }, 20000))
        << statuses.join(u'|').toStdString();
    // The running steps were followed; the finished operation is cleared once the pack reloaded.
    EXPECT_TRUE(statuses.contains(u"Preparing Agent…"_s)) << statuses.join(u'|').toStdString();
    EXPECT_TRUE(agentPage->state().header.statusText.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    // An example of an active agent waits in Work's composer with the agent.
    ASSERT_TRUE(agentPage->state().hasExamples);
    // The agent is active by now, so the prompt goes straight to openPromptInWork with the pack's
    // id.
    agentPage->tryPrompt(u"Plan a weekend in Lisbon"_s);
    ASSERT_EQ(inWork.size(), 1);
    EXPECT_EQ(inWork[0], (std::pair{u"acquired-travel"_s, u"Plan a weekend in Lisbon"_s}));

    agentPage->rate();
    ASSERT_TRUE(agentPage->ratingSheet());
    // Stars and text are set on the sheet first; ratingAnswered(true) then sends what the sheet
    // holds.
    agentPage->ratingSheet()->select(4);
    agentPage->ratingSheet()->setText(u"Good trips."_s);
    agentPage->ratingAnswered(true);
    ASSERT_TRUE(waitFor([&] { return successes.contains(u"Your rating was saved."_s); }, 20000));
    // One answer must lead to one request.
    EXPECT_EQ(requests(u"PUT"_s, u"/saas-store/packs/acquired-travel/review"_s), 1);
    // Back hands the change to Discover, which reloads.
    EXPECT_TRUE(agentPage->back());
}

TEST_F(StorePagesDevServer, APricedAgentIsAddedThroughTheSheet)
{
    openAgent(u"priced-research"_s);
    // The spy is in place before the press, and its count is read with no wait in between, so the
    // signal must be emitted within primary() itself.
    QSignalSpy asked(agentPage.get(), &ServiceDetailPageController::purchaseRequested);
    agentPage->primary();
    ASSERT_EQ(asked.size(), 1);
    // Asking is not buying: no request may go out before the answer.
    EXPECT_EQ(requests(u"POST"_s, u"/creator-market/ai-tools/priced-research/acquire"_s), 0);
    agentPage->purchaseAnswered(true);
    ASSERT_TRUE(
        waitFor([&] { return successes.contains(u"AI tool added. Enable it when you are ready."_s); }, 20000))
        << errors.join(u'|').toStdString();
    EXPECT_EQ(requests(u"POST"_s, u"/creator-market/ai-tools/priced-research/acquire"_s), 1);
    // Buying only adds the agent. Enabling it stays a separate press.
    EXPECT_EQ(agentPage->state().header.actionLabel, u"Enable"_s);
}

TEST_F(StorePagesDevServer, ASkillIsGotEnabledAndTriedInANewConversation)
{
    openSkill(u"tidy"_s);
    EXPECT_FALSE(skillPage->owned());
    skillPage->mainPressed(); // free: claimed
    // owned() may turn true while the controller is still at work, so the wait is for both; a
    // second press while busy could be lost.
    ASSERT_TRUE(waitFor([&] { return skillPage->owned() && !skillPage->busy(); }, 20000));
    EXPECT_EQ(requests(u"POST"_s, u"/creator-market/skills/tidy/claim"_s), 1);
    // A claim may leave the skill enabled or not, and the test accepts either. The second press is
    // made only when it is still needed.
    if (!skillPage->enabled()) {
        skillPage->mainPressed();
        ASSERT_TRUE(waitFor([&] { return skillPage->enabled() && !skillPage->busy(); }, 20000));
    }
    skillPage->exampleAction(u"Tidy my inbox"_s);
    // Work is brought up at once, while the message may follow later, hence the wait below.
    EXPECT_EQ(workShown, 1);
    ASSERT_TRUE(waitFor([&] { return !sent.isEmpty(); }));
    EXPECT_EQ(sent[0].first, u"Tidy my inbox"_s);
    // The whole object is compared, so an extra key in the metadata fails as well.
    EXPECT_EQ(sent[0].second, (QJsonObject{{u"creatorPromptId"_s, u"tidy"_s}}));
    // The skill was claimed on this page, so back() reports a change, as it does for the agent.
    EXPECT_TRUE(skillPage->back());
}

} // namespace
