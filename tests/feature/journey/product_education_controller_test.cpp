// The lessons' controller over a scripted server, a storage map with a switchable user and the
// analytics observer: the event each step logs with its parameters, and what happens to one
// user's requests when another signs in (a late reply lands nowhere, a reconciliation stops, the
// triggers wait for the next load).
#include "core/platform/firebase_analytics.h"
#include "core/platform/firebase_core.h"
#include "feature/journey/product_education_controller.h"
#include "wait.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::journey;
using core::EducationLesson;
using core::EducationPhase;
using namespace Qt::StringLiterals;

namespace {

// Gives an empty object for text that does not parse and for a top level that is not an object, so
// a missing stored record compares as empty too.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// A successful envelope whose "data" is the given object.
profile::ProfileResult reply(const QJsonObject &data)
{
    auto response = core::ServerResponse::fromJson({{u"statusCode"_s, 200}, {u"data"_s, data}});
    return profile::ProfileResult(std::optional<core::ServerResponse>(response.value()));
}

// The error side of the result, with no server response in it at all, as opposed to a response
// that carries a failing status.
profile::ProfileResult transportFailure()
{
    core::QentAppException e;
    e.message = u"No connection"_s;
    e.category = u"network"_s;
    return profile::ProfileResult(core::unexpected(e));
}

// The server's calls, each held until the test answers it.
struct ScriptedServer {
    struct Update {
        QString step; // "action", "action:lessonId" or "action:tipId"
        core::Promise<profile::ProfileResult> reply;
    };
    // One promise for each load, in the order the loads were made. Tests settle them by index,
    // which lets them answer a later load before an earlier one.
    QList<core::Promise<profile::ProfileResult>> fetches;
    QList<Update> updates;

    // The returned functions capture this object, so it has to outlive the controller that
    // receives them. Each call appends an open promise and returns its future, and nothing is
    // answered until the test resolves that entry.
    ProductEducationServer port()
    {
        return {[this] {
                    fetches.append(core::Promise<profile::ProfileResult>());
                    return fetches.last().future();
                },
                [this](const QString &action, const std::optional<QString> &lesson,
                       const std::optional<QString> &tip) {
                    // A lesson id wins over a tip id, and a call with neither is logged as the
                    // bare action: "start" stays "start", while "complete_lesson" with
                    // scheduled_tasks becomes "complete_lesson:scheduled_tasks".
                    const QString id = lesson ? *lesson : tip.value_or(QString());
                    updates.append(Update{action + (id.isEmpty() ? QString() : u":"_s + id), {}});
                    return updates.last().reply.future();
                }};
    }
    QStringList steps() const
    {
        QStringList out;
        for (const Update &u : updates)
            out << u.step;
        return out;
    }
    // Answers every update still open with an empty success.
    void answerAll()
    {
        for (Update &u : updates)
            if (!u.reply.isSettled())
                u.reply.resolve(reply({}));
    }
};

struct Storage {
    QHash<QString, QString> values;
    // Read anew each time the store asks who is signed in, so assigning another id switches the
    // user without telling the controller. Tests that mean a proper logout call
    // invalidateUserScope as well.
    std::optional<QString> user = u"a"_s;
    ProductEducationStore store()
    {
        return ProductEducationStore(
            {[this](const QString &key) -> std::optional<QString> {
                 return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
             },
             [this](const QString &key, const QString &value) { values[key] = value; },
             [this] { return user; }});
    }
};

struct Event {
    QString name;
    QJsonObject parameters;
    // Compares the whole parameter object, so a parameter too many fails a test just as a missing
    // or wrong one does.
    bool operator==(const Event &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints an event as its name and compact
// JSON in failure messages, in place of raw bytes.
void PrintTo(const Event &e, std::ostream *os)
{
    *os << e.name.toStdString() << ' '
        << QJsonDocument(e.parameters).toJson(QJsonDocument::Compact).toStdString();
}

class ProductEducationControllerTest : public ::testing::Test {
protected:
    // The observer is global and captures this fixture, so TearDown has to replace it before
    // events is destroyed; otherwise a later call would write into a dead object. Only logEvent
    // calls are kept, so other analytics calls do not disturb the expected lists.
    void SetUp() override
    {
        (void)core::FirebaseCore::initializeApp();
        core::FirebaseAnalytics::setObserver([this](const core::FirebaseAnalyticsCall &c) {
            if (c.kind == core::FirebaseAnalyticsCall::Kind::logEvent)
                events.append(Event{c.name, c.parameters});
        });
    }
    void TearDown() override { core::FirebaseAnalytics::setObserver({}); }

    // Loads with the given server progress (none: a reply without progress) and waits for it.
    void loadWith(const char *progress, bool hasConversations = false)
    {
        // The count proves that this load sent exactly one fetch, so last() below is its own
        // promise and not one left over from an earlier load. A failed ASSERT here leaves only
        // this helper, not the test that called it.
        const qsizetype before = server.fetches.size();
        (void)education.load(hasConversations);
        ASSERT_EQ(server.fetches.size(), before + 1);
        server.fetches.last().resolve(
            reply(progress ? QJsonObject{{u"progress"_s, object(progress)}} : QJsonObject{}));
        settle();
    }
    // Turns the event loop several times, because a callback run in one turn may queue further
    // work for the next. Checks that nothing happened depend on this: without it they would pass
    // before the work had a chance to run.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Parses the record under the key made of the prefix and the user, such as
    // "product_education_v1:b" for user b. Without a record the result is an empty object.
    QJsonObject stored(const QString &user)
    {
        return object(storage.values.value(u"product_education_v1:"_s + user).toUtf8().constData());
    }
    QList<Event> eventsNamed(const QString &name) const
    {
        QList<Event> out;
        for (const Event &e : events)
            if (e.name == name)
                out << e;
        return out;
    }

    // The order matters: education takes functions that point into server and storage, so it is
    // declared after them, built last and destroyed first.
    ScriptedServer server;
    Storage storage;
    QList<Event> events;
    ProductEducationController education{server.port(), storage.store()};
};

// Each trigger's event, from a course in progress (or a new user for the first lesson).
struct EventCase {
    // Becomes the test's name suffix as it stands, so it must be made of letters, digits and
    // underscores.
    const char *name;
    const char *progress;
    std::function<void(ProductEducationController &)> act;
    QList<Event> expected;
};

// Joins the fixture's scripted server and event list with a table row, so that one test body
// serves all the steps below.
class ProductEducationEventTest : public ProductEducationControllerTest,
                                  public ::testing::WithParamInterface<EventCase> {};

TEST_P(ProductEducationEventTest, LogsTheStepWithItsParameters)
{
    loadWith(GetParam().progress);
    // Loading may log events of its own, as a new user's load logs tutorial_offer_shown. They are
    // dropped here so that expected lists only what the step caused.
    events.clear();
    GetParam().act(education);
    settle();
    // The step's updates are answered between two rounds of the event loop, so events logged
    // before the answer and those that follow it are both collected. An update first sent in the
    // second round stays open.
    server.answerAll();
    settle();
    EXPECT_EQ(events, GetParam().expected);
}

// With chat_basics done the course is under way, while scheduled_tasks and conversation_history
// are still free to start as contextual lessons.
const char *inProgress = R"({"status":"in_progress","completedLessonIds":["chat_basics"]})";
// Leaves scheduled_tasks as the one lesson to go, so completing it also completes the course.
// Other tests send it as a departed user's progress, because its extra lessons would show at once
// if they leaked into the next user's.
const char *oneLeft =
    R"({"status":"in_progress","completedLessonIds":["chat_basics","at_mini_apps","conversation_history"]})";

// Puts the version into each expected parameter set, so params({}) means an object holding version
// 1 and not an empty one.
QJsonObject params(std::initializer_list<QPair<QString, QJsonValue>> p)
{
    QJsonObject out{{u"version"_s, 1}};
    for (const auto &[k, v] : p)
        out.insert(k, v);
    return out;
}

// Each row lists its events in the order they must be logged, since the lists are compared as a
// whole. In FirstLesson the lesson's start therefore comes before tutorial_begin.
INSTANTIATE_TEST_SUITE_P(
    Steps, ProductEducationEventTest,
    ::testing::Values(
        EventCase{"FirstLesson", "{}",
                  [](auto &e) { (void)e.startFirstUseLessonIfEligible(); },
                  {{u"tutorial_lesson_started"_s,
                    params({{u"lesson_id"_s, u"at_mini_apps"_s}, {u"source"_s, u"first_empty_chat"_s}})},
                   {u"tutorial_begin"_s, params({})}}},
        EventCase{"ContextualLesson", inProgress,
                  [](auto &e) { e.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s); },
                  {{u"tutorial_lesson_started"_s,
                    params({{u"lesson_id"_s, u"scheduled_tasks"_s}, {u"source"_s, u"quick_actions"_s}})}}},
        EventCase{"CompletedLesson", inProgress,
                  [](auto &e) {
                      e.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s);
                      // Completes the lesson started on the line above, and because other lessons
                      // remain, no tutorial_complete is expected.
                      e.scheduledTasksOpened();
                  },
                  {{u"tutorial_lesson_started"_s,
                    params({{u"lesson_id"_s, u"scheduled_tasks"_s}, {u"source"_s, u"quick_actions"_s}})},
                   {u"tutorial_lesson_completed"_s, params({{u"lesson_id"_s, u"scheduled_tasks"_s}})}}},
        EventCase{"LastLesson", oneLeft,
                  [](auto &e) {
                      // The same two calls as in CompletedLesson. Only the loaded progress
                      // differs, and it is what adds tutorial_complete as the third event.
                      e.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s);
                      e.scheduledTasksOpened();
                  },
                  {{u"tutorial_lesson_started"_s,
                    params({{u"lesson_id"_s, u"scheduled_tasks"_s}, {u"source"_s, u"quick_actions"_s}})},
                   {u"tutorial_lesson_completed"_s, params({{u"lesson_id"_s, u"scheduled_tasks"_s}})},
                   {u"tutorial_complete"_s, params({})}}},
        EventCase{"PassiveChatBasics", R"({"status":"in_progress"})",
                  [](auto &e) { e.composerFocused(); },
                  {{u"tutorial_lesson_completed"_s,
                    params({{u"lesson_id"_s, u"chat_basics"_s}, {u"outcome"_s, u"observed"_s}})}}},
        EventCase{"ClosedLesson", inProgress,
                  [](auto &e) {
                      e.maybeStartContextualLesson(EducationLesson::conversationHistory, u"first_conversation"_s);
                      e.closeLesson();
                  },
                  {{u"tutorial_lesson_started"_s, params({{u"lesson_id"_s, u"conversation_history"_s},
                                                          {u"source"_s, u"first_conversation"_s}})},
                   {u"tutorial_lesson_dismissed"_s,
                    params({{u"lesson_id"_s, u"conversation_history"_s}, {u"outcome"_s, u"dismissed"_s}})}}},
        EventCase{"TipShownOnceNotOnResume", inProgress,
                  [](auto &e) {
                      e.maybeStartDiscoveryTip();
                      // Suspending hides the tip and resuming brings it back, yet only its first
                      // appearance counts as shown, so a single event is expected.
                      e.suspendDiscoveryTip();
                      e.resumeDiscoveryTip();
                  },
                  {{u"contextual_tip_shown"_s,
                    params({{u"tip_id"_s, u"folder_drag"_s}, {u"source"_s, u"first_folder"_s}})}}},
        EventCase{"TipCompletedOnce", inProgress,
                  [](auto &e) {
                      // The first acknowledgement uses the tip up; the second finds nothing to
                      // acknowledge and must add no further event.
                      e.maybeStartDiscoveryTip();
                      (void)e.acknowledgeDiscoveryTip(u"completed"_s);
                      (void)e.acknowledgeDiscoveryTip(u"completed"_s);
                  },
                  {{u"contextual_tip_shown"_s,
                    params({{u"tip_id"_s, u"folder_drag"_s}, {u"source"_s, u"first_folder"_s}})},
                   {u"contextual_tip_completed"_s,
                    params({{u"tip_id"_s, u"folder_drag"_s}, {u"outcome"_s, u"completed"_s}})}}},
        EventCase{"TipAnyOtherOutcomeIsADismissal", inProgress,
                  [](auto &e) {
                      e.maybeStartDiscoveryTip();
                      // The tip is dismissed while suspended, which shows that a hidden tip can
                      // still be closed and is logged like a visible one.
                      e.suspendDiscoveryTip();
                      e.dismissActiveDiscoveryTip();
                  },
                  {{u"contextual_tip_shown"_s,
                    params({{u"tip_id"_s, u"folder_drag"_s}, {u"source"_s, u"first_folder"_s}})},
                   {u"contextual_tip_dismissed"_s,
                    params({{u"tip_id"_s, u"folder_drag"_s}, {u"outcome"_s, u"dismissed"_s}})}}},
        EventCase{"TipUnknownOutcome", inProgress,
                  [](auto &e) {
                      // Only the outcome "completed" selects the completed event. Other text, here
                      // "timeout", is logged as a dismissal and passed on unchanged in the outcome
                      // parameter.
                      e.maybeStartDiscoveryTip();
                      (void)e.acknowledgeDiscoveryTip(u"timeout"_s);
                  },
                  {{u"contextual_tip_shown"_s,
                    params({{u"tip_id"_s, u"folder_drag"_s}, {u"source"_s, u"first_folder"_s}})},
                   {u"contextual_tip_dismissed"_s,
                    params({{u"tip_id"_s, u"folder_drag"_s}, {u"outcome"_s, u"timeout"_s}})}}},
        EventCase{"NoTipDuringALesson", inProgress,
                  [](auto &e) {
                      e.maybeStartContextualLesson(EducationLesson::conversationHistory, u"first_conversation"_s);
                      // Asked for while a lesson is running, so the tip must neither appear nor
                      // log anything.
                      e.maybeStartDiscoveryTip();
                  },
                  {{u"tutorial_lesson_started"_s, params({{u"lesson_id"_s, u"conversation_history"_s},
                                                          {u"source"_s, u"first_conversation"_s}})}}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(ProductEducationControllerTest, ANewUsersLoadOffersTheCourse)
{
    loadWith(nullptr);
    EXPECT_EQ(education.state().phase, EducationPhase::offered);
    // The offer event carries no parameters at all, not even the version that params adds for the
    // steps.
    EXPECT_EQ(events, (QList<Event>{{u"tutorial_offer_shown"_s, {}}}));
    events.clear();
    loadWith(nullptr, true); // with conversations: nothing is offered, nothing logged
    EXPECT_EQ(education.state().phase, EducationPhase::idle);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ProductEducationControllerTest, AStepReplyForAUserWhoLeftLandsNowhere)
{
    loadWith(inProgress);
    education.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s);
    education.scheduledTasksOpened();
    // Leaves the first user's update open on purpose: its reply is the late one that arrives
    // below, after the second user has loaded.
    ASSERT_EQ(server.steps(), QStringList{u"complete_lesson:scheduled_tasks"_s});

    education.invalidateUserScope();
    EXPECT_EQ(education.state(), core::ProductEducationState());
    EXPECT_EQ(education.progress(), ProductEducationProgress());
    storage.user = u"b"_s;
    loadWith(R"({"status":"in_progress"})");
    // Taken once B's load has finished, so that the comparisons after A's reply would catch a
    // change in the record, the state or the progress.
    const QJsonObject bStored = stored(u"b"_s);
    const core::ProductEducationState bState = education.state();
    const ProductEducationProgress bProgress = education.progress();

    // A's reply, carrying A's progress, arrives now.
    server.updates[0].reply.resolve(reply({{u"progress"_s, object(oneLeft)}}));
    settle();
    EXPECT_EQ(education.state(), bState);
    EXPECT_EQ(education.progress(), bProgress);
    EXPECT_EQ(stored(u"b"_s), bStored);
    // A's reply lists at_mini_apps as completed and B's progress does not, so this lesson would
    // give away a mix of the two.
    EXPECT_FALSE(education.progress().isComplete(EducationLesson::atMiniApps));
    // Nothing followed it to the server for B (no "complete" either).
    EXPECT_EQ(server.steps(), QStringList{u"complete_lesson:scheduled_tasks"_s});
}

TEST_F(ProductEducationControllerTest, AReconciliationStopsWhenItsUserLeaves)
{
    // The device holds two completions and a dismissal, while the server's progress is empty. The
    // reconciliation therefore has three steps to send, and it sends them one by one: only the
    // first is out while its reply is pending.
    storage.values[u"product_education_v1:a"_s] =
        uR"({"version":1,"status":"in_progress","completedLessonIds":["chat_basics","at_mini_apps"],)"
        uR"("dismissedLessonIds":["scheduled_tasks"],"acknowledgedTipIds":[]})"_s;
    loadWith("{}");
    ASSERT_EQ(server.steps(), QStringList{u"complete_lesson:chat_basics"_s});

    storage.user = u"b"_s; // B signed in without the logout reaching the lessons
    // This reply would normally let the next step go out. The user has changed in the meantime, so
    // the remaining steps of A's record must not be sent in B's name.
    server.updates[0].reply.resolve(reply({}));
    settle();
    EXPECT_EQ(server.steps(), QStringList{u"complete_lesson:chat_basics"_s});
    EXPECT_EQ(education.state(), core::ProductEducationState());
    EXPECT_FALSE(storage.values.contains(u"product_education_v1:b"_s));
}

TEST_F(ProductEducationControllerTest, AfterLogoutTheTriggersSendNothingUntilTheNextLoad)
{
    loadWith("{}");
    // The update "start" is not answered anywhere in this test, yet the future yields true:
    // starting the lesson does not wait for the server's reply.
    ASSERT_TRUE(test::await(education.startFirstUseLessonIfEligible()));
    settle();
    ASSERT_EQ(server.steps(), QStringList{u"start"_s});
    education.invalidateUserScope();
    storage.user = u"b"_s;
    events.clear();

    // These triggers can send steps or log events during a course. After the scope is invalidated
    // they must do neither, because B's progress has not been loaded and a step would be credited
    // to the wrong user.
    education.composerFocused();
    education.miniAppPickerOpened();
    education.miniAppSelected();
    education.closeLesson(); // Escape in the composer
    education.maybeStartContextualLesson(EducationLesson::scheduledTasks, u"quick_actions"_s);
    education.maybeStartDiscoveryTip();
    EXPECT_FALSE(test::await(education.startFirstUseLessonIfEligible()));
    settle();
    EXPECT_EQ(server.steps(), QStringList{u"start"_s});
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(storage.values.contains(u"product_education_v1:b"_s));
    EXPECT_EQ(education.state(), core::ProductEducationState());

    // B's own load brings the triggers back, for B.
    loadWith("{}");
    EXPECT_TRUE(test::await(education.startFirstUseLessonIfEligible()));
    settle();
    // The list keeps growing across users: the first "start" is A's and the second is B's.
    EXPECT_EQ(server.steps(), (QStringList{u"start"_s, u"start"_s}));
    // The started course is stored on the device at once, although the server has not yet answered
    // B's "start".
    EXPECT_EQ(stored(u"b"_s).value(u"status"_s), u"in_progress"_s);
}

TEST_F(ProductEducationControllerTest, ALoadReplyForAUserWhoLeftIsDropped)
{
    (void)education.load(false);
    // Two loads overlap in this test: index 0 is A's fetch, still open at the logout, and index 1
    // is B's, which is answered first.
    ASSERT_EQ(server.fetches.size(), 1);
    education.invalidateUserScope();
    storage.user = u"b"_s;
    (void)education.load(true);
    ASSERT_EQ(server.fetches.size(), 2);
    server.fetches[1].resolve(reply({{u"progress"_s, object(R"({"status":"in_progress"})")}}));
    settle();
    const QJsonObject bStored = stored(u"b"_s);
    const core::ProductEducationState bState = education.state();

    // A's reply comes last, with lessons B never took.
    server.fetches[0].resolve(reply({{u"progress"_s, object(oneLeft)}, {u"enabled"_s, false}}));
    settle();
    EXPECT_EQ(education.state(), bState);
    // A's reply also said enabled false, so a leak would show here even if its lessons had been
    // ignored.
    EXPECT_TRUE(education.state().enabled);
    EXPECT_TRUE(education.progress().completedLessonIds.isEmpty());
    EXPECT_EQ(stored(u"b"_s), bStored);
    // The dropped reply is not saved for its own user either: no record for A appears.
    EXPECT_FALSE(storage.values.contains(u"product_education_v1:a"_s));
    EXPECT_TRUE(server.steps().isEmpty());
}

// Bad input: a stored record that does not read hydrates nothing; a reply progress that does not
// read fails the load and leaves hydration's phase; a failed update keeps the change locally.
TEST_F(ProductEducationControllerTest, BadInputChangesNothingItShouldNot)
{
    // Three ways for a record not to read: broken JSON, an array at the top level, and a version
    // given as text. The last one names the status completed, so reading it in spite of its
    // version would show in the phase.
    for (const char *bad : {"{progress", "[1]", R"({"version":"1","status":"completed"})"}) {
        storage.values[u"product_education_v1:a"_s] = QString::fromUtf8(bad);
        (void)education.load(false);
        EXPECT_EQ(education.state().phase, EducationPhase::loading) << bad;
        // Progress with a text version is refused as well, so the load has nothing to settle on
        // and the phase stays at loading before and after the reply.
        server.fetches.last().resolve(reply({{u"progress"_s, object(R"({"version":"2"})")}}));
        settle();
        EXPECT_EQ(education.state().phase, EducationPhase::loading) << bad;
        EXPECT_EQ(education.progress(), ProductEducationProgress()) << bad;
        EXPECT_TRUE(server.steps().isEmpty());
    }
    // A readable reply recovers the same controller. The last bad record is still in storage at
    // this point and must add nothing, so the dismissal below is the only step sent.
    loadWith(R"({"status":"in_progress"})");
    education.maybeStartContextualLesson(EducationLesson::conversationHistory, u"first_conversation"_s);
    education.closeLesson();
    ASSERT_EQ(server.steps(), QStringList{u"dismiss_lesson:conversation_history"_s});
    server.updates[0].reply.resolve(transportFailure());
    settle();
    // The dismissal was applied and stored without depending on the reply, so a failed update
    // loses nothing on the device.
    EXPECT_TRUE(education.progress().isDismissed(EducationLesson::conversationHistory));
    EXPECT_EQ(stored(u"a"_s).value(u"dismissedLessonIds"_s).toArray(), QJsonArray{u"conversation_history"_s});
}

} // namespace
