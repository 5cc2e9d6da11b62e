// Agent mentions end to end against a private stand-in backend: "@res" opens the picker over the
// store's catalog, Enter puts the agent's token in, removing the token removes the agent, and a
// sent message carries "@" and the id with "selectedMiniapps"; an agent whose enabling runs is
// pending until "saas.operation.updated" reports it ready and then offers "Add"; once the turn
// that used an agent ends, the page asks for the agent's rating once and saves it; a changed model
// strength is there again after a restart.
#include "app/store_agent_rating_prompt.h"
#include "app/store_composer_agent_catalog.h"
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/composer_mini_app/composer_mini_app_controller.h"
#include "feature/chat/controller/connected/connected_controller_fixture.h"
#include "feature/chat/controller/model_strength/model_strength_controller.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "fixed_bearer_interceptor.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Puts the real chat controller, the mention picker and the store's catalog together on one client
// and one socket, and drives them through the composer as a user would. Typed text goes to the
// composer, which asks the mention controller; that reads the catalog through
// StoreComposerAgentCatalog, and the catalog gets its data from the store service and the socket.
// Results are read from the controllers' state and from the backend's log of requests. The parts
// hold plain pointers or references to each other, so they are built from the store upwards and
// taken down in reverse.
class MentionDevServerTest : public test_support::ConnectedControllerFixture {
protected:
    MentionDevServerTest() : ConnectedControllerFixture(u"mentions@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the code below would go on with a connection that was never set up.
        if (HasFatalFailure())
            return;
        // Added before the catalog and the chat page exist, so that the requests they send through
        // this client pass the interceptor.
        client->addInterceptor(std::make_shared<osvara::test::FixedBearerInterceptor>(token));
        server.post(u"/__control/store"_s, {{u"mentionAgents"_s, true}, {u"stepMs"_s, 60}});
        storeService = std::make_unique<store::ServiceNetworkService>(
            std::make_shared<store::ServiceNetworkRepository>(client));
        store::MiniAppCatalogController::Services s;
        s.service = storeService.get();
        s.socket = &socket;
        s.userId = [] { return u"user-1"_s; };
        catalog = std::make_unique<store::MiniAppCatalogController>(s);
        seam = std::make_unique<app::StoreComposerAgentCatalog>(*catalog, *storeService);
        mentions = std::make_unique<ComposerMiniAppController>(*seam);
        // The scope builds its controller through this function. The controller gets plain
        // pointers to mentions and workspace, so both have to outlive the scope.
        scope = std::make_unique<ChatUserScope>([this] {
            ChatController::Services c = services();
            c.composer.showError = [this](const QString &m) { errors << m; };
            c.composer.showHint = [this](const QString &title, const QString &m) {
                hints << title + u": "_s + m;
            };
            c.composer.privacyNoticeSeen = [] { return true; };
            c.composer.temporaryDirectory = [this] { return _dir.path(); };
            c.composer.mentions = mentions.get();
            c.composer.workspace = &workspace;
            return std::make_shared<ChatController>(c);
        });
        // The scope owns the controller and page only borrows it, so it must not be used once
        // TearDown has reset the scope.
        page = scope->controller();
        page->viewOpened();
        ASSERT_TRUE(test::waitFor([&] { return page->uiState().connected; }, 10000));
    }
    void TearDown() override
    {
        // The order matters: the chat controller points to mentions, mentions uses the seam, and
        // the seam uses the catalog. Resetting the catalog first would leave the others with a
        // dangling reference.
        scope.reset();
        mentions.reset();
        seam.reset();
        catalog.reset();
    }

    ChatComposerController &composer() { return *page->composer(); }
    // Replaces the whole text and puts the caret at its end. To add to what is there, callers pass
    // rawText() plus the new part, which keeps the token of an agent already chosen.
    void type(const QString &text) { composer().edit(text, int(text.size()), int(text.size())); }
    // An open picker is not enough, as its rows may still change while the catalog refreshes.
    // Tests that count rows or read their actions wait for all three conditions.
    bool pickerReady()
    {
        return mentions->state().isPickerOpen && mentions->state().catalogFresh &&
               !catalog->state().isRefreshing;
    }
    // "busy", else the row's action as the picker's button names it.
    QString actionOf(const QString &packId)
    {
        // Looks only at the rows that match the current query, so an agent the query leaves out
        // gives an empty string.
        for (const MiniAppRow &row : mentions->matchRows()->rows()) {
            if (row.packId != packId)
                continue;
            if (row.busy)
                return u"busy"_s;
            switch (row.action) {
            case MiniAppRowAction::Add:
                return u"add"_s;
            case MiniAppRowAction::Enable:
                return u"enable"_s;
            case MiniAppRowAction::View:
                return u"view"_s;
            }
        }
        return QString();
    }
    // The log covers the whole test, so the counts only grow and a later check must include the
    // earlier requests. The path has to match exactly, which keeps ".../review" apart from
    // ".../reviews".
    int requestsTo(const QString &method, const QString &path)
    {
        int n = 0;
        for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            n += r[u"method"_s].toString() == method && r[u"path"_s].toString() == path;
        return n;
    }
    // Mentions the agent, sends, and waits for the assistant's turn to end.
    void sendWithAgent(const QString &text)
    {
        type(u"@res"_s);
        ASSERT_TRUE(test::waitFor([&] { return pickerReady(); }, 10000));
        composer().selectAgent(u"research-assistant"_s);
        type(composer().rawText() + text);
        // Earlier messages stay in the log, so the wait is for one more than before. It also comes
        // before the wait for the turn: until the message has gone out, the page could still look
        // idle and end that wait too early.
        const int before = int(sentMessages().size());
        composer().send();
        ASSERT_TRUE(test::waitFor([&] { return int(sentMessages().size()) == before + 1; }, 15000));
        ASSERT_TRUE(
            test::waitFor([&] { return !page->uiState().turnActive && !page->uiState().busy; }, 20000));
    }
    QList<QJsonObject> sentMessages()
    {
        // The log keeps each body as a string, so it is parsed again here. The path is compared by
        // its beginning, unlike in requestsTo.
        QList<QJsonObject> out;
        for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray())
            if (r[u"method"_s].toString() == u"POST"_s && r[u"path"_s].toString().startsWith(u"/messages"_s))
                out << QJsonDocument::fromJson(r[u"body"_s].toString().toUtf8()).object();
        return out;
    }

    std::unique_ptr<store::ServiceNetworkService> storeService;
    std::unique_ptr<store::MiniAppCatalogController> catalog;
    std::unique_ptr<app::StoreComposerAgentCatalog> seam;
    std::unique_ptr<ComposerMiniAppController> mentions;
    QStringList errors;
    QStringList hints;
    WorkspaceSlots workspace;
    std::unique_ptr<ChatUserScope> scope;
    ChatController *page = nullptr;
};

TEST_F(MentionDevServerTest, AChosenAgentIsSentAsItsMentionWithTheMetadata)
{
    type(u"ask @res"_s);
    ASSERT_TRUE(test::waitFor([&] { return pickerReady(); }, 10000));
    // The five agents named "Res..." and "Deep Research".
    EXPECT_EQ(mentions->state().matches.size(), 6);
    // One agent for each state of the button: ready to add, still to be enabled, and two that can
    // only be viewed.
    EXPECT_EQ(actionOf(u"research-assistant"_s), u"add"_s);
    EXPECT_EQ(actionOf(u"resume-writer"_s), u"enable"_s);
    EXPECT_EQ(actionOf(u"reservations"_s), u"view"_s);
    EXPECT_EQ(actionOf(u"resale-scout"_s), u"view"_s);
    // Down to Research Assistant (the catalog is sorted by name), then Enter.
    for (int i = 0; i < 6 && mentions->activePack()->id() != u"research-assistant"_s; ++i)
        EXPECT_TRUE(composer().handleKey(Qt::Key_Down, Qt::NoModifier, false));
    // The loop above stops after six steps, as many as there are matches, so an agent that is
    // never reached fails the check below instead of looping without end.
    EXPECT_TRUE(composer().handleKey(Qt::Key_Return, Qt::NoModifier, false));
    ASSERT_EQ(composer().state().text, u"ask @research-assistant "_s);
    EXPECT_EQ(composer().state().hintText, u"Ask Research Assistant..."_s);
    EXPECT_FALSE(mentions->state().isPickerOpen);
    // One deletion of the token character removes the agent.
    const QString raw = composer().rawText();
    // In the raw text the whole mention is one character: four for "ask ", one for the token and
    // one for the space after it make 6. The state's text shows the same mention written out as
    // "@research-assistant".
    ASSERT_EQ(raw.size(), 6);
    // left(4) is "ask " and mid(5) is the last space, so just the character at index 4 goes. Two
    // spaces remain, with the caret between them.
    composer().edit(raw.left(4) + raw.mid(5), 4, 4);
    EXPECT_EQ(composer().state().text, u"ask  "_s);
    EXPECT_TRUE(mentions->state().selectedMiniApps.isEmpty());
    // Again, and sent.
    type(u"ask @res"_s);
    ASSERT_TRUE(test::waitFor([&] { return pickerReady(); }, 10000));
    composer().selectAgent(u"research-assistant"_s);
    type(composer().rawText() + u"for sources"_s);
    composer().send();
    // Nothing was sent earlier in this test, so any logged message is the one just sent.
    ASSERT_TRUE(test::waitFor([&] { return !sentMessages().isEmpty(); }, 15000));
    const QJsonObject body = sentMessages().last();
    EXPECT_EQ(body.value(u"text"_s).toString(), u"ask @research-assistant for sources"_s);
    const QJsonArray selected = body.value(u"meta"_s).toObject().value(u"selectedMiniapps"_s).toArray();
    ASSERT_EQ(selected.size(), 1) << QJsonDocument(body).toJson().toStdString();
    EXPECT_EQ(selected.first()[u"packId"_s].toString(), u"research-assistant"_s);
    EXPECT_EQ(selected.first()[u"name"_s].toString(), u"Research Assistant"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(MentionDevServerTest, AfterTheTurnTheAgentJustUsedIsOfferedARatingOnce)
{
    ChatPageServices pageServices;
    pageServices.workspace = &workspace;
    pageServices.rating = std::make_shared<app::StoreAgentRatingPrompt>(
        std::make_shared<store::AgentReviewRegistry>(*storeService));
    // The services are set before the page opens and before the first turn, so the rating prompt
    // is in place when that turn ends.
    page->page()->setServices(pageServices);
    page->page()->open(QVariant(), true);
    const QString reviews = u"/saas-store/packs/research-assistant/reviews"_s;
    const QString shown = u"/saas-store/packs/research-assistant/rating-prompt/shown"_s;
    sendWithAgent(u"for sources"_s);
    ASSERT_TRUE(
        test::waitFor([&] { return page->page()->ratingPackId() == u"research-assistant"_s; }, 15000));
    EXPECT_EQ(requestsTo(u"GET"_s, reviews), 1);
    EXPECT_EQ(requestsTo(u"POST"_s, shown), 1); // told before the user answers
    page->page()->finishRating(5);
    // The prompt goes as soon as the user answers; the PUT that saves the rating is waited for
    // afterwards.
    EXPECT_TRUE(page->page()->ratingPackId().isEmpty());
    ASSERT_TRUE(test::waitFor(
        [&] { return requestsTo(u"PUT"_s, u"/saas-store/packs/research-assistant/review"_s) == 1; }, 10000));
    // The next turn with the agent loads its ratings again and asks nothing.
    sendWithAgent(u"and a summary"_s);
    ASSERT_TRUE(
        test::waitFor([&] { return requestsTo(u"GET"_s, reviews) >= 3; }, 15000)); // after the save, and now
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->page()->ratingPackId().isEmpty());
    // Still the one report from the first turn, so the second turn did not put the prompt up
    // again.
    EXPECT_EQ(requestsTo(u"POST"_s, shown), 1);
}

TEST_F(MentionDevServerTest, AnEnableThatRunsOffersAddOnceItsEventArrives)
{
    type(u"@res"_s);
    ASSERT_TRUE(test::waitFor([&] { return pickerReady(); }, 10000));
    composer().enableAgent(u"resume-writer"_s);
    ASSERT_TRUE(test::waitFor([&] { return !hints.isEmpty(); }, 10000));
    // The fixture's showHint joins title and message with ": ", so "Enabling Agent" is the title
    // and the rest is the message.
    EXPECT_EQ(hints.first(),
              u"Enabling Agent: Resume Writer is being enabled. You can add it when it is ready."_s);
    EXPECT_EQ(composer().state().text, u"@res"_s); // the query stays
    EXPECT_EQ(actionOf(u"resume-writer"_s), u"busy"_s);
    // Nothing here asks again: the row leaves "busy" when the event reaches the catalog over the
    // socket it was given.
    ASSERT_TRUE(test::waitFor([&] { return actionOf(u"resume-writer"_s) == u"add"_s; }, 15000));
    EXPECT_TRUE(catalog->state().pendingEnablePackIds.isEmpty());
}

TEST_F(MentionDevServerTest, AnEnableReadyAtOnceReplacesTheQueryAndARefusalKeepsIt)
{
    server.post(u"/__control/store"_s, {{u"enableReply"_s, u"fail"_s}});
    type(u"@resu"_s);
    ASSERT_TRUE(test::waitFor([&] { return pickerReady(); }, 10000));
    composer().enableAgent(u"resume-writer"_s);
    ASSERT_TRUE(test::waitFor([&] { return !errors.isEmpty(); }, 10000));
    EXPECT_EQ(errors.first(), u"Could not enable Resume Writer. Open setup to continue."_s);
    EXPECT_EQ(composer().state().text, u"@resu"_s);
    // The text is still "@resu" from the refused try, so the second enable works on the same
    // query, and the mention takes its place without any more typing.
    server.post(u"/__control/store"_s, {{u"enableReply"_s, u"instant"_s}});
    composer().enableAgent(u"resume-writer"_s);
    ASSERT_TRUE(test::waitFor([&] { return composer().state().text == u"@resume-writer "_s; }, 10000));
    EXPECT_EQ(mentions->state().selectedMiniApps.size(), 1);
}

TEST_F(MentionDevServerTest, AChangedStrengthSurvivesARestart)
{
    QStringList refused;
    // The controllers read the user through a reference to this variable, so assigning it later
    // changes whose strength the next one loads. It has to outlive them all.
    QString user = u"user-1"_s;
    auto build = [this, &refused, &user] {
        auto s = ModelStrengthController::forApplication(*service, [&user] { return user; });
        s.showError = [&refused](const QString &m) { refused << m; };
        return std::make_unique<ModelStrengthController>(s);
    };
    auto first = build();
    test::await(first->loadNow());
    EXPECT_EQ(first->state().selected, u"medium"_s);
    test::await(first->updateSelectionNow(u"high"_s));
    EXPECT_EQ(first->state().selected, u"high"_s);
    // The first controller goes before the restart, so what the second one shows can come only
    // from local storage or from the server, not from memory.
    first.reset();
    ASSERT_TRUE(server.restart());
    auto second = build();
    second->load();
    // Checked straight after load(), with no wait in between, so the fetch has had no chance to
    // answer.
    EXPECT_EQ(second->state().selected, u"high"_s); // the stored strength, before the fetch
    ASSERT_TRUE(test::waitFor([&] { return second->state().isLoaded; }, 10000));
    EXPECT_EQ(second->state().selected, u"high"_s); // and the server's
    // A refused change brings the previous strength back.
    server.post(u"/__control/fail"_s,
                {{u"method"_s, u"PATCH"_s},
                 {u"path"_s, u"/billing/model-strength"_s},
                 {u"status"_s, 403},
                 {u"body"_s, QJsonObject{{u"statusCode"_s, 403}, {u"message"_s, u"Upgrade to choose"_s}}}});
    // The 403 set up above meets this PATCH. The selection goes back from "basic" to "high", and
    // the text shown to the user is the "message" in the reply's body.
    test::await(second->updateSelectionNow(u"basic"_s));
    EXPECT_EQ(second->state().selected, u"high"_s);
    EXPECT_EQ(refused, QStringList{u"Upgrade to choose"_s});

    // Another account on this computer starts from its own stored strength, not the last one's.
    second.reset();
    user = u"user-2"_s;
    auto other = build();
    other->load();
    // Also read before a fetch could answer. Nothing was stored under user-2, so it starts at
    // "basic", although user-1 left "high" on the same computer.
    EXPECT_EQ(other->state().selected, u"basic"_s);
}

} // namespace
