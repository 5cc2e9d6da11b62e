// The lessons against the stand-in backend: a new user is offered the first lesson, which starts
// the course on the server and ends when an agent is chosen; a contextual lesson closed by the
// user is recorded as dismissed and never starts again; the composer's focus completes the chat
// basics without ending a running lesson; a user with conversations, a refused fetch and a course
// the server switched off each rest in idle; a dismissal the server refused survives restarts in
// the stored record and reaches the server once it answers again.
#include "core/storage/key_value_access.h"
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "feature/journey/product_education_controller.h"
#include "session_env.h"
#include "wait.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::journey;
using osvara::core::EducationLesson;
using osvara::core::EducationPhase;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

class ProductEducationDevServer : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        // The base runs first because the lines below use its server. The user's address is the
        // test's name in lower case with slashes turned into hyphens, as the name of a
        // parameterised test contains a slash.
        DevServerSuite::SetUp();
        test::connectWithSession(*client, *server);
        // A user of its own for each test: the stand-in keeps progress by user.
        test::signIn(*server,
                     QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                             .toLower()
                             .replace(u'/', u'-') +
                         u"@example.com"_s);
    }

    // The PATCH bodies the server received, in order ("action" or "action:lessonId").
    QStringList steps()
    {
        QStringList out;
        for (const QJsonValue r : server->get(u"/__control/requests"_s).value(u"requests"_s).toArray()) {
            const QJsonObject request = r.toObject();
            // The log also holds the fetches and other traffic, so only PATCH requests to the
            // lessons' path count as steps.
            if (request.value(u"method"_s) != u"PATCH"_s ||
                request.value(u"path"_s) != u"/users/product-education"_s)
                continue;
            const QJsonObject body =
                QJsonDocument::fromJson(request.value(u"body"_s).toString().toUtf8()).object();
            const QString lesson = body.value(u"lessonId"_s).toString();
            out << body.value(u"action"_s).toString() + (lesson.isEmpty() ? QString() : u":"_s + lesson);
        }
        return out;
    }
    // Polls because a trigger such as closeLesson gives the test no future to wait on. It succeeds
    // at the first exact match and does not see a step that arrives afterwards, so tests that need
    // proof of silence check steps() again after reconciled().
    bool stepsAre(const QStringList &expected)
    {
        return test::waitFor([&] { return steps() == expected; }, 5000);
    }
    // Makes a real GET as the signed-in user, so it would also use up a refusal scripted for the
    // next GET of that path. A failed fetch and a reply without progress both give an empty
    // object.
    QJsonObject serverProgress()
    {
        const auto r = await(profile->getProductEducation());
        return r.hasValue() && r.value() ? r.value()->data().toObject().value(u"progress"_s).toObject()
                                         : QJsonObject();
    }

    // Declared before the client, the service and the controller, so it is built before them and
    // destroyed after them.
    test::SessionEnv env;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<profile::ProfileNetworkService> profile =
        std::make_shared<profile::ProfileNetworkService>(
            core::QentLogger::load(u"ProfileNetworkService"_s),
            std::make_shared<profile::ProfileNetworkRepository>(client));
    // Works on the app's own storage, so each controller built with it sees the records the
    // earlier ones wrote. The tests use this to play a restart: a second controller over the same
    // storage.
    static ProductEducationStore appStore()
    {
        return ProductEducationStore(ProductEducationStore::Storage::app());
    }
    ProductEducationController education{profile, appStore()};
};

TEST_F(ProductEducationDevServer, ANewUserIsOfferedTheFirstLessonWhichEndsWhenAnAgentIsChosen)
{
    // Counts the change signals, to show that loading announces the new state and does not merely
    // set it.
    int changes = 0;
    QObject::connect(&education, &core::ProductEducation::changed, [&] { ++changes; });
    (void)await(education.load(false));
    EXPECT_EQ(education.state().phase, EducationPhase::offered);
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(await(education.startFirstUseLessonIfEligible()));
    EXPECT_EQ(education.state().phase, EducationPhase::running);
    EXPECT_EQ(education.state().activeLesson, EducationLesson::atMiniApps);
    // The lesson already runs locally, but its update travels separately. The server's record is
    // worth asking for only once the PATCH has arrived.
    ASSERT_TRUE(stepsAre({u"start"_s}));
    EXPECT_EQ(serverProgress().value(u"status"_s).toString(), u"in_progress"_s);
    // A second offer is not taken while a lesson runs.
    EXPECT_FALSE(await(education.startFirstUseLessonIfEligible()));

    education.miniAppPickerOpened();
    // The flag belongs to the running lesson: choosing an agent ends the lesson and clears the
    // flag with it.
    EXPECT_TRUE(education.state().pickerOpened);
    education.miniAppSelected();
    EXPECT_EQ(education.state().phase, EducationPhase::idle);
    EXPECT_EQ(education.state().activeLesson, EducationLesson::none);
    EXPECT_FALSE(education.state().pickerOpened);
    ASSERT_TRUE(stepsAre({u"start"_s, u"complete_lesson:at_mini_apps"_s}));
    EXPECT_EQ(serverProgress().value(u"completedLessonIds"_s).toArray(), QJsonArray{u"at_mini_apps"_s});
    EXPECT_EQ(education.progress().lastLessonId, u"at_mini_apps"_s);
}

TEST_F(ProductEducationDevServer, AClosedContextualLessonIsDismissedForGood)
{
    (void)await(education.load(false));
    // Contextual lessons wait for a course in progress.
    education.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s);
    // The load only offered the course, so the trigger is ignored and not remembered: the same
    // call has to be made again below, once the course has started.
    EXPECT_EQ(education.state().activeLesson, EducationLesson::none);
    (void)await(education.startFirstUseLessonIfEligible());
    // Ends the first lesson to make room, since the contextual one is to start with no other
    // lesson active.
    education.closeLesson();
    ASSERT_TRUE(stepsAre({u"start"_s, u"dismiss_lesson:at_mini_apps"_s}));

    education.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s);
    EXPECT_EQ(education.state().activeLesson, EducationLesson::scheduledTasks);
    EXPECT_TRUE(education.state().lessonRunning());
    // Opening and closing the quick actions only moves this flag. The lesson goes on until
    // closeLesson ends it, as the dismissal sent afterwards shows.
    education.quickActionsOpened();
    EXPECT_TRUE(education.state().quickActionsOpened);
    education.quickActionsClosed();
    EXPECT_FALSE(education.state().quickActionsOpened);
    education.closeLesson();
    ASSERT_TRUE(
        stepsAre({u"start"_s, u"dismiss_lesson:at_mini_apps"_s, u"dismiss_lesson:scheduled_tasks"_s}));
    EXPECT_EQ(serverProgress().value(u"dismissedLessonIds"_s).toArray(),
              (QJsonArray{u"at_mini_apps"_s, u"scheduled_tasks"_s}));

    // After a restart the server's record holds the dismissal.
    ProductEducationController again{profile, appStore()};
    (void)await(again.load(true));
    // The course is in progress but no lesson runs after a restart, so the phase is idle. That
    // does not block the triggers, as the last check shows.
    EXPECT_EQ(again.state().phase, EducationPhase::idle);
    again.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s);
    EXPECT_EQ(again.state().activeLesson, EducationLesson::none);
    // The control for the refusal above: a lesson that was not dismissed still starts, so only the
    // dismissed one is held back.
    again.maybeStartContextualLesson(EducationLesson::conversationHistory, u"first_conversation"_s);
    EXPECT_EQ(again.state().activeLesson, EducationLesson::conversationHistory);
}

TEST_F(ProductEducationDevServer, FocusingTheComposerCompletesTheChatBasicsAndKeepsTheRunningLesson)
{
    (void)await(education.load(false));
    education.composerFocused(); // not started yet: nothing to observe
    (void)await(education.startFirstUseLessonIfEligible());
    // Called twice on purpose: the first call completes chat_basics, and the second finds it
    // complete and sends nothing, so the step appears once in the list below.
    education.composerFocused();
    education.composerFocused();
    EXPECT_EQ(education.state().activeLesson, EducationLesson::atMiniApps);
    EXPECT_EQ(education.state().phase, EducationPhase::running);
    EXPECT_TRUE(education.progress().isComplete(EducationLesson::chatBasics));
    ASSERT_TRUE(stepsAre({u"start"_s, u"complete_lesson:chat_basics"_s}));
}

TEST_F(ProductEducationDevServer, AUserWithConversationsAndARefusedFetchRestInIdle)
{
    (void)await(education.load(true));
    // The same empty progress would be offered to a user without conversations; the argument true
    // alone makes the difference.
    EXPECT_EQ(education.state().phase, EducationPhase::idle);
    EXPECT_FALSE(await(education.startFirstUseLessonIfEligible()));

    server->post(u"/__control/fail"_s, {{u"method"_s, u"GET"_s},
                                        {u"path"_s, u"/users/product-education"_s},
                                        {u"status"_s, 503},
                                        {u"body"_s, QJsonObject{{u"message"_s, u"Down"_s}}}});
    // No stored record either: nothing to rest on but idle.
    ProductEducationController refused{profile, ProductEducationStore({})};
    (void)await(refused.load(false));
    // A refused load settles in idle, whereas a reply whose progress does not read leaves the
    // phase at loading, as another test here checks.
    EXPECT_EQ(refused.state().phase, EducationPhase::idle);
    EXPECT_FALSE(await(refused.startFirstUseLessonIfEligible()));
    EXPECT_TRUE(steps().isEmpty());

    // Only a boolean false switches the course off; then even a new user is offered nothing.
    const auto reply = [](const QJsonValue &enabled) {
        return QJsonObject{
            {u"statusCode"_s, 200},
            {u"data"_s, QJsonObject{{u"progress"_s, QJsonObject{{u"status"_s, u"not_started"_s}}},
                                    {u"enabled"_s, enabled}}}};
    };
    for (const QJsonValue &enabled : {QJsonValue(false), QJsonValue(u"no"_s), QJsonValue(QJsonValue::Null)}) {
        // The same control call can script a success as well: with status 200 it replaces the
        // fetch's body and so lets the test choose enabled.
        server->post(u"/__control/fail"_s, {{u"method"_s, u"GET"_s},
                                            {u"path"_s, u"/users/product-education"_s},
                                            {u"status"_s, 200},
                                            {u"body"_s, reply(enabled)}});
        ProductEducationController scripted{profile, appStore()};
        (void)await(scripted.load(false));
        // The comparison is with a boolean false only, so the text "no" and null both expect an
        // enabled course that is offered.
        EXPECT_EQ(scripted.state().enabled, enabled != QJsonValue(false));
        EXPECT_EQ(scripted.state().phase,
                  enabled == QJsonValue(false) ? EducationPhase::idle : EducationPhase::offered);
    }
}

TEST_F(ProductEducationDevServer, ADismissalTheServerRefusedSurvivesRestartsAndReachesItLater)
{
    (void)await(education.load(false));
    ASSERT_TRUE(await(education.startFirstUseLessonIfEligible()));
    ASSERT_TRUE(stepsAre({u"start"_s}));
    // With times set to 1, the refusal is spent on the dismissal sent by closeLesson, and later
    // updates get through again.
    server->post(u"/__control/fail"_s, {{u"method"_s, u"PATCH"_s},
                                        {u"path"_s, u"/users/product-education"_s},
                                        {u"status"_s, 503},
                                        {u"times"_s, 1}});
    education.closeLesson();
    // A refused request is logged too, so the step shows up here although the server did not
    // record the dismissal.
    ASSERT_TRUE(stepsAre({u"start"_s, u"dismiss_lesson:at_mini_apps"_s}));
    // Checked before the next refusal is scripted, because this is itself a GET of the same path
    // and would use that refusal up.
    EXPECT_TRUE(serverProgress().value(u"dismissedLessonIds"_s).toArray().isEmpty());

    // A restart while the server refuses the fetch: the stored record holds the dismissal.
    server->post(u"/__control/fail"_s, {{u"method"_s, u"GET"_s},
                                        {u"path"_s, u"/users/product-education"_s},
                                        {u"status"_s, 503},
                                        {u"times"_s, 1}});
    // Its fetch is refused, so what it knows can only come from the record on the device: the
    // dismissal and the status in_progress. The course counts as started, and the first lesson is
    // therefore not offered again.
    ProductEducationController offline{profile, appStore()};
    (void)await(offline.load(false));
    EXPECT_EQ(offline.progress().dismissedLessonIds, QStringList{u"at_mini_apps"_s});
    EXPECT_EQ(offline.progress().status, u"in_progress"_s);
    EXPECT_EQ(offline.state().phase, EducationPhase::idle);
    EXPECT_FALSE(await(offline.startFirstUseLessonIfEligible()));

    // The next restart finds the server answering: the merge keeps the dismissal and the server is
    // sent what it missed, once.
    ProductEducationController online{profile, appStore()};
    (void)await(online.load(false));
    (void)await(online.reconciled());
    EXPECT_EQ(online.progress().dismissedLessonIds, QStringList{u"at_mini_apps"_s});
    // The dismissal stands twice: once for the refused attempt and once for the reconciliation. No
    // polling is needed here, as the reconciliation has already been awaited.
    EXPECT_EQ(steps(),
              (QStringList{u"start"_s, u"dismiss_lesson:at_mini_apps"_s, u"dismiss_lesson:at_mini_apps"_s}));
    EXPECT_EQ(serverProgress().value(u"dismissedLessonIds"_s).toArray(), QJsonArray{u"at_mini_apps"_s});
    ProductEducationController settled{profile, appStore()};
    (void)await(settled.load(false));
    (void)await(settled.reconciled());
    // Another restart finds both records equal and sends nothing, so the count stays at three: the
    // start and the two dismissals.
    EXPECT_EQ(steps().size(), 3);
}

TEST_F(ProductEducationDevServer, TheFolderTipIsAcknowledgedOnceAndNeverShownAgain)
{
    (void)await(education.load(false));
    education.maybeStartDiscoveryTip(); // the course has not started
    EXPECT_FALSE(education.state().discoveryTipActive);
    (void)await(education.startFirstUseLessonIfEligible());
    education.maybeStartDiscoveryTip(); // a lesson is active
    EXPECT_FALSE(education.state().discoveryTipActive);
    // Both conditions are met from here on: the course is in progress and no lesson is active, so
    // the same call that was ignored twice now shows the tip.
    education.closeLesson();

    education.maybeStartDiscoveryTip();
    EXPECT_TRUE(education.state().discoveryTipActive);
    education.suspendDiscoveryTip();
    EXPECT_FALSE(education.state().discoveryTipActive);
    // Active and suspended are separate flags, and a suspended tip is not active. Code that asks
    // whether a tip is in the way therefore has to look at both.
    EXPECT_TRUE(education.state().discoveryTipSuspended);
    // A suspended tip keeps contextual lessons away.
    education.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s);
    EXPECT_EQ(education.state().activeLesson, EducationLesson::none);
    education.resumeDiscoveryTip();
    EXPECT_TRUE(education.state().discoveryTipActive);
    // Suspended once more so that the dismissal below meets a hidden tip and not a visible one.
    education.suspendDiscoveryTip();

    // Dismissing a suspended tip acknowledges it; a second acknowledgement sends nothing.
    education.dismissActiveDiscoveryTip();
    EXPECT_FALSE(education.state().discoveryTipActive);
    EXPECT_FALSE(education.state().discoveryTipSuspended);
    (void)await(education.acknowledgeDiscoveryTip(u"completed"_s));
    // One acknowledgement for two attempts: the dismissal sent it, and the later "completed" found
    // the tip already acknowledged.
    ASSERT_TRUE(stepsAre({u"start"_s, u"dismiss_lesson:at_mini_apps"_s, u"acknowledge_tip"_s}));
    EXPECT_EQ(serverProgress().value(u"acknowledgedTipIds"_s).toArray(), QJsonArray{u"folder_drag"_s});
    education.maybeStartDiscoveryTip();
    EXPECT_FALSE(education.state().discoveryTipActive);
}

TEST_F(ProductEducationDevServer, AnotherUsersStoredProgressStaysTheirs)
{
    (void)await(education.load(false));
    (void)await(education.startFirstUseLessonIfEligible());
    education.closeLesson();
    // Waits until the first user's steps have reached the server, so that none of them is still
    // under way when the other user signs in.
    ASSERT_TRUE(stepsAre({u"start"_s, u"dismiss_lesson:at_mini_apps"_s}));

    // A second user on the same controller starts from nothing: the first one's dismissal is
    // neither shown nor sent to the second one's record.
    test::signIn(*server, u"second-user@example.com"_s);
    (void)await(education.load(false));
    (void)await(education.reconciled());
    // No call to invalidateUserScope comes before this load: loading for a newly signed-in user is
    // enough to leave the first one's progress behind.
    EXPECT_EQ(education.state().phase, EducationPhase::offered);
    EXPECT_TRUE(education.progress().dismissedLessonIds.isEmpty());
    // The log covers both users, so a count of two means that both steps are the first user's and
    // the second one's load sent none.
    EXPECT_EQ(steps().size(), 2);
    EXPECT_TRUE(serverProgress().value(u"dismissedLessonIds"_s).toArray().isEmpty());
}

TEST_F(ProductEducationDevServer, AReplyHeldAcrossALogoutAndTheNextSignInAddsNothingForTheNextUser)
{
    (void)await(education.load(false));
    ASSERT_TRUE(await(education.startFirstUseLessonIfEligible()));
    ASSERT_TRUE(stepsAre({u"start"_s}));
    server->post(u"/__control/education/hold"_s, {{u"on"_s, true}});
    education.miniAppSelected(); // the reply to this step waits at the server
    ASSERT_TRUE(stepsAre({u"start"_s, u"complete_lesson:at_mini_apps"_s}));

    education.invalidateUserScope();
    test::signIn(*server, u"next-user@example.com"_s);
    (void)await(education.load(false));
    // The next user's record as the load left it, looked up by the id now signed in. A missing
    // record becomes an empty object, so the comparison at the end also notices one that is
    // created later.
    const QJsonObject nextStored =
        QJsonDocument::fromJson(core::KeyValueAccess::app()
                                    .read(ProductEducationStore::keyFor(session::QentAuth::curentUser()->id))
                                    .value_or(QString())
                                    .toUtf8())
            .object();
    // Counts replies at the network layer, as the controller is expected to show no sign of this
    // one. The listener is connected before the release, so the reply cannot arrive unnoticed.
    int patchesAnswered = 0;
    QObject::connect(&client->network(), &QNetworkAccessManager::finished, [&](QNetworkReply *reply) {
        if (reply->request().url().path().endsWith(u"/users/product-education"_s) &&
            reply->operation() == QNetworkAccessManager::CustomOperation)
            ++patchesAnswered;
    });
    // Exactly one reply was still waiting, which proves that it outlasted both the logout and the
    // sign-in.
    EXPECT_EQ(server->post(u"/__control/education/release"_s).value(u"released"_s).toInt(), 1);
    // The first user's reply lands now: nothing of it reaches the next user.
    ASSERT_TRUE(test::waitFor([&] { return patchesAnswered == 1; }));
    // The network has finished, but handlers further up may run in later turns of the event loop.
    // Without these turns the checks below could pass before the reply had been handled.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(education.progress().completedLessonIds.isEmpty());
    EXPECT_EQ(education.state().phase, EducationPhase::offered);
    EXPECT_TRUE(serverProgress().value(u"completedLessonIds"_s).toArray().isEmpty());
    EXPECT_EQ(
        QJsonDocument::fromJson(core::KeyValueAccess::app()
                                    .read(ProductEducationStore::keyFor(session::QentAuth::curentUser()->id))
                                    .value_or(QString())
                                    .toUtf8())
            .object(),
        nextStored);
    // Still the first user's start and completion: the late reply caused no follow-up step in the
    // next user's name.
    EXPECT_EQ(steps().size(), 2);
}

// The reply forms a server may give, seeded per user: each reads as the lessons expect.
TEST_F(ProductEducationDevServer, SeededReplyFormsReadAsTheCourseSays)
{
    // Must equal the address SetUp signed in with, or the seeds would go to another user. This
    // test's name has no slash, so the replacement made there is not needed.
    const QString email =
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower() +
        u"@example.com"_s;
    struct Form {
        const char *name;
        // The fields sent to the seed endpoint, completed in the loop by the user's address.
        QJsonObject seed;
        bool enabled;
        EducationPhase phase;
    };
    // Missing progress, or a plain text in its place, reads as a new user and is offered the
    // course, even when that text is "completed". A real progress object decides the phase by its
    // status, and a boolean false for enabled leads to idle.
    const QList<Form> forms{
        {"NoProgress", {{u"enabled"_s, true}}, true, EducationPhase::offered},
        {"EnabledFalse", {{u"progress"_s, u"stored"_s}, {u"enabled"_s, false}}, false, EducationPhase::idle},
        {"EnabledNull",
         {{u"progress"_s, u"stored"_s}, {u"enabled"_s, QJsonValue::Null}},
         true,
         EducationPhase::offered},
        {"EnabledNo", {{u"progress"_s, u"stored"_s}, {u"enabled"_s, u"no"_s}}, true, EducationPhase::offered},
        {"ProgressNotAnObject", {{u"progress"_s, u"completed"_s}}, true, EducationPhase::offered},
        {"NoData",
         {{u"progress"_s, QJsonObject{{u"status"_s, u"completed"_s}}}, {u"wrap"_s, false}},
         true,
         EducationPhase::completed},
        {"SkippedOnTheServer",
         {{u"stored"_s, QJsonObject{{u"status"_s, u"skipped"_s}}}, {u"clear"_s, true}},
         true,
         EducationPhase::skipped},
    };
    for (const Form &form : forms) {
        QJsonObject seed = form.seed;
        seed.insert(u"email"_s, email);
        server->post(u"/__control/education/seed"_s, seed);
        // A new controller with an empty store for each form, so nothing read or stored for the
        // form before it can colour the result.
        ProductEducationController fresh{profile, ProductEducationStore({})};
        (void)await(fresh.load(false));
        EXPECT_EQ(fresh.state().enabled, form.enabled) << form.name;
        EXPECT_EQ(fresh.state().phase, form.phase) << form.name;
    }
    // A text "version" does not read: the load ends with the phase hydration left.
    server->post(u"/__control/education/seed"_s,
                 {{u"email"_s, email}, {u"progress"_s, QJsonObject{{u"version"_s, u"1"_s}}}});
    ProductEducationController unreadable{profile, ProductEducationStore({})};
    (void)await(unreadable.load(false));
    // Unlike a progress that is not an object and counts as none, an object with a version of the
    // wrong kind fails the load. Since no phase was settled, the first lesson cannot start either.
    EXPECT_EQ(unreadable.state().phase, EducationPhase::loading);
    EXPECT_FALSE(await(unreadable.startFirstUseLessonIfEligible()));
}

TEST_F(ProductEducationDevServer, ScheduleEndsItsLessonAndARestartOffersNeitherItNorTheFolderTip)
{
    (void)await(education.load(false));
    ASSERT_TRUE(await(education.startFirstUseLessonIfEligible()));
    // Ends the first lesson by completing it, which frees the place for the contextual lesson on
    // the next line.
    education.miniAppSelected();
    education.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s);
    ASSERT_TRUE(
        test::waitFor([&] { return education.state().activeLesson == EducationLesson::scheduledTasks; }));
    education.scheduledTasksOpened();
    EXPECT_EQ(education.state().activeLesson, EducationLesson::none);
    // Possible only now that the scheduled tasks lesson has ended, since a running lesson keeps
    // the tip away.
    education.maybeStartDiscoveryTip();
    ASSERT_TRUE(education.state().discoveryTipActive);
    (void)await(education.acknowledgeDiscoveryTip(u"completed"_s));
    const QStringList sent{u"start"_s, u"complete_lesson:at_mini_apps"_s,
                           u"complete_lesson:scheduled_tasks"_s, u"acknowledge_tip"_s};
    // On a mismatch the steps are fetched once more for the message, so it shows what the server
    // has received by then.
    ASSERT_TRUE(stepsAre(sent)) << steps().join(u", "_s).toStdString();

    // The next start of the app, with conversations and folders now.
    ProductEducationController again{profile, appStore()};
    (void)await(again.load(true));
    (void)await(again.reconciled());
    // Tries both again after the restart. The completed lesson and the acknowledged tip must stay
    // away, so the list of steps has to equal the one sent before.
    again.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s);
    again.maybeStartDiscoveryTip();
    EXPECT_EQ(again.state().activeLesson, EducationLesson::none);
    EXPECT_FALSE(again.state().discoveryTipActive);
    EXPECT_EQ(steps(), sent) << "nothing is sent again";
}

// The named seeds: a device record meets the server's, the merge keeps both, and the
// reconciliation sends the server exactly what it lacks.
struct ServerMergeCase {
    const char *name;
    const char *scenario;
    const char *local; // the record stored on this device
    QString status;    // merged
    QStringList completed;
    // May differ from the merged status: a completion sent on its own leaves the server at
    // not_started although the device says in_progress.
    QString serverStatus; // what the server holds after the steps
    QStringList steps;
};

// Inherits the signed-in user, the client and the service. The inherited controller is left unused
// here, because the test builds its own over a record it prepares.
class ProductEducationSeeds : public ProductEducationDevServer,
                              public ::testing::WithParamInterface<ServerMergeCase> {};

TEST_P(ProductEducationSeeds, TheServerIsSentWhatItLacks)
{
    const ServerMergeCase &k = GetParam();
    // Repeats the address built in SetUp, slashes included, so that the scenario is seeded for the
    // user who is already signed in.
    const QString email = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                              .toLower()
                              .replace(u'/', u'-') +
                          u"@example.com"_s;
    const QJsonObject seeded =
        server->post(u"/__control/education/seed"_s,
                     {{u"email"_s, email}, {u"scenario"_s, QString::fromLatin1(k.scenario)}});
    // The device record is filed under the server's id for the user, so the seed has to come
    // first: its reply supplies the id for the key.
    const QString userId = seeded.value(u"userId"_s).toString();
    ASSERT_FALSE(userId.isEmpty());
    // Stands in for the device's storage. The functions below hold a reference to it, so it is
    // declared before the controller and outlives it.
    QHash<QString, QString> records{{ProductEducationStore::keyFor(userId), QString::fromLatin1(k.local)}};
    ProductEducationStore::Storage storage;
    storage.read = [&records](const QString &key) -> std::optional<QString> {
        return records.contains(key) ? std::optional<QString>(records.value(key)) : std::nullopt;
    };
    storage.write = [&records](const QString &key, const QString &value) { records.insert(key, value); };
    // Fixed to the seeded user, so the store looks for its record under the same key that was
    // filled above.
    storage.userId = [userId] { return std::optional<QString>(userId); };
    ProductEducationController device{profile, ProductEducationStore(storage)};
    (void)await(device.load(true));
    (void)await(device.reconciled());

    EXPECT_EQ(device.progress().status, k.status);
    // An ordered comparison: the merge lists the server's lessons first and then adds the
    // device's, which gives at_mini_apps before chat_basics in the second case.
    EXPECT_EQ(device.progress().completedLessonIds, k.completed);
    ASSERT_TRUE(stepsAre(k.steps)) << steps().join(u", "_s).toStdString();
    const QJsonObject onServer = serverProgress();
    EXPECT_EQ(onServer.value(u"status"_s).toString(), k.serverStatus);
    QStringList serverCompleted;
    for (const QJsonValue v : onServer.value(u"completedLessonIds"_s).toArray())
        serverCompleted << v.toString();
    // Compared as sets, because the server appends lessons as the steps arrive and its order need
    // not match the merged one.
    EXPECT_EQ(QSet<QString>(serverCompleted.begin(), serverCompleted.end()),
              QSet<QString>(k.completed.begin(), k.completed.end()));
    // Goes through the real reader, so the check also proves that what was written can be loaded
    // at the next start.
    const auto stored = ProductEducationProgress::fromJson(
        QJsonDocument::fromJson(records.value(ProductEducationStore::keyFor(userId)).toUtf8()).object());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, k.status) << "the merged record is stored on the device";
}

// In the first case the server lacks chat_basics and is sent that one completion. In the second it
// has at_mini_apps in progress while the device has chat_basics and skipped: the merge holds both
// lessons and the status skipped, so the server is sent the missing completion first and then the
// skip.
INSTANTIATE_TEST_SUITE_P(
    Seeds, ProductEducationSeeds,
    ::testing::Values(
        ServerMergeCase{
            "ServerLackingLocalCompletions",
            "lacking_local_completions",
            R"({"version":1,"status":"in_progress","completedLessonIds":["chat_basics"],"dismissedLessonIds":[],"acknowledgedTipIds":[]})",
            u"in_progress"_s,
            {u"chat_basics"_s},
            u"not_started"_s,
            {u"complete_lesson:chat_basics"_s}},
        ServerMergeCase{
            "SkippedAgainstInProgress",
            "in_progress_one_lesson",
            R"({"version":1,"status":"skipped","completedLessonIds":["chat_basics"],"dismissedLessonIds":[],"acknowledgedTipIds":[]})",
            u"skipped"_s,
            {u"at_mini_apps"_s, u"chat_basics"_s},
            u"skipped"_s,
            {u"complete_lesson:chat_basics"_s, u"skip"_s}}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
