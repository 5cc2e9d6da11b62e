// The permission offers, the inline enable flow, the access refresh and the delivery switch on a
// hand-driven clock with a fake platform and page: ordinals, one offer a visit, unsafe screens,
// suppression, the category's settings page, one flow at a time, logout and failure.
#include "feature/notifications/notification_api_service.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/notifications/notification_keys.h"
#include "notification_fakes.h"
#include "notification_permission_fakes.h"
#include "wait.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

using Auth = NotificationAuthorization;
using Moment = NotificationPermissionMoment;
using Source = NotificationAccessSource;

// Runs the real coordinator and API service over the fakes. Two kinds of time are involved:
// settle() and finish() wait in real time for queued work, while clock.advance() moves the
// scripted time that delays and visits are measured in.
class PermissionFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        NotificationApiService::Services s;
        s.http = http.client;
        s.push = &push;
        s.scheduler = &clock;
        s.readInstallationId = [] { return core::Expected<QString, QString>(u"inst-1"_s); };
        s.appVersion = u"2.4.0"_s;
        push.configured = false;
        // Built before the coordinator, because build() copies the API pointer and the platform as
        // they are at that moment.
        api = std::make_unique<NotificationApiService>(s);
        platform = std::make_shared<test::FakePermissionPlatform>();
        coordinator = build();
    }

    // Calling this again acts as an app restart: the new coordinator has fresh memory but shares
    // the stored values, the platform, the API service and the clock.
    std::unique_ptr<NotificationCoordinator> build()
    {
        NotificationCoordinator::Dependencies d;
        d.currentUserId = [this] { return platform->user; };
        d.scheduler = &clock;
        d.api = api.get();
        d.push = &push;
        // This storage is separate from the platform's map: the delivery switch is kept in kv, the
        // offer policy in platform->stored.
        d.storage.read = [this](const QString &k) {
            return kv.contains(k) ? std::optional<QString>(kv.value(k)) : std::nullopt;
        };
        d.storage.write = [this](const QString &k, const QString &v) { kv.insert(k, v); };
        d.permission = platform;
        return std::make_unique<NotificationCoordinator>(d);
    }

    void settle()
    {
        // The condition never holds, so this waits out its whole timeout and gives queued
        // continuations time to run. Use it where the test expects that nothing happens and there
        // is no condition to wait for.
        test::waitFor([] { return false; }, 30);
    }

    // The open sheet closes with the decision; its answer comes 150 ms later.
    void answerSheet(std::optional<bool> enable)
    {
        ASSERT_FALSE(page.openSheets.isEmpty());
        page.openSheets.takeFirst().resolve(
            enable ? std::optional<NotificationPermissionDecision>(NotificationPermissionDecision{*enable})
                   : std::nullopt);
        // Lets the decision reach the coordinator before the clock moves. Otherwise the delay
        // could be scheduled after the advance and would then still be pending.
        settle();
        clock.advance(149);
        settle();
        // Completes the delay: 149 + 1 = 150 ms.
        clock.advance(1);
    }

    template <typename T> T finish(const core::Future<T> &f)
    {
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. The scripted clock is not moved here, so a future that depends on a delay needs
        // clock.advance() first.
        EXPECT_TRUE(test::waitFor([&] { return f.isFinished(); }));
        return f.result();
    }

    void newVisit()
    {
        coordinator->setLifecycleState(NotificationLifecycle::paused);
        // Exactly the shortest pause that begins a new visit: 30 * 60'000 = 1,800,000 ms.
        clock.advance(30 * 60'000);
        coordinator->setLifecycleState(NotificationLifecycle::resumed);
        settle();
    }

    int preferenceReads() const { return http.transport->count(u"GET "_s + keys::preferencesPath); }

    // The order matters for destruction, which runs from the last member to the first. The
    // coordinator goes first, while the page, storage, API service, push fake and clock it points
    // to still exist.
    test::RouteClient http;
    test::FakeScheduler clock{test::notificationClockStartMs};
    test::FakePush push;
    std::unique_ptr<NotificationApiService> api;
    std::shared_ptr<test::FakePermissionPlatform> platform;
    QMap<QString, QString> kv;
    test::FakeViewContext page;
    std::unique_ptr<NotificationCoordinator> coordinator;
};

TEST_F(PermissionFlow, AfterOnboardingThenNextVisitsScheduledOfferThenNeverAgain)
{
    coordinator->markFreshOnboardingComplete();
    auto first = coordinator->considerPostOnboardingPermission(&page, [] { return true; });
    // The offer's future stays unfinished while the sheet is open, so the test waits for the sheet
    // here and calls finish() only after answering it.
    ASSERT_TRUE(test::waitFor([&] { return page.sheets.size() == 1; }));
    EXPECT_EQ(page.sheets[0], Moment::postOnboarding);
    EXPECT_EQ(platform->event(u"notification_offer_eligible"_s).value(u"ordinal"_s), 1);
    // The whole map is compared, so an added or missing parameter fails the test as well.
    EXPECT_EQ(platform->event(u"notification_offer_shown"_s),
              (QVariantMap{{u"source"_s, u"onboarding"_s}, {u"policy_version"_s, 2}, {u"ordinal"_s, 1}}));
    answerSheet(false);
    EXPECT_TRUE(finish(first));
    EXPECT_EQ(platform->event(u"notification_offer_dismissed"_s).value(u"ordinal"_s), 1);
    // Declining the sheet must not use up the system's own permission prompt.
    EXPECT_EQ(platform->requests, 0);
    // Nothing more in this visit, and the post-onboarding moment had its one chance.
    EXPECT_FALSE(finish(coordinator->considerScheduledTaskPermission(&page, {})));
    coordinator->markFreshOnboardingComplete();
    EXPECT_FALSE(finish(coordinator->considerPostOnboardingPermission(&page, {})));
    EXPECT_EQ(page.sheets.size(), 1);

    newVisit();
    // event() returns the first match, so without this the checks below would read ordinal 1 from
    // the first offer.
    platform->events.clear();
    auto second = coordinator->considerScheduledTaskPermission(&page, {});
    ASSERT_TRUE(test::waitFor([&] { return page.sheets.size() == 2; }));
    EXPECT_EQ(page.sheets[1], Moment::scheduledTask);
    EXPECT_EQ(platform->event(u"notification_offer_shown"_s).value(u"ordinal"_s), 2);
    EXPECT_EQ(platform->event(u"notification_offer_shown"_s).value(u"source"_s), u"schedule"_s);
    // Closing the sheet without a choice counts as a dismissal, just like an explicit no, and the
    // offer still reports true because it was shown.
    answerSheet(std::nullopt);
    EXPECT_TRUE(finish(second));
    EXPECT_TRUE(platform->eventNames().contains(u"notification_offer_dismissed"_s));

    // Each refusal from here on comes in a fresh visit, so it is due to both moments being used up
    // and not to the limit of one offer a visit.
    newVisit();
    EXPECT_FALSE(finish(coordinator->considerScheduledTaskPermission(&page, {})));
    newVisit();
    coordinator->markFreshOnboardingComplete();
    EXPECT_FALSE(finish(coordinator->considerPostOnboardingPermission(&page, {})));
    EXPECT_EQ(page.sheets.size(), 2);
    EXPECT_FALSE(coordinator->isPermissionFlowActive());
}

TEST_F(PermissionFlow, AScheduledOfferFirstClosesTheOtherForGood)
{
    auto offer = coordinator->considerScheduledTaskPermission(&page, {});
    ASSERT_TRUE(test::waitFor([&] { return page.sheets.size() == 1; }));
    EXPECT_EQ(platform->event(u"notification_offer_shown"_s).value(u"ordinal"_s), 1);
    answerSheet(false);
    EXPECT_TRUE(finish(offer));
    // Without a new visit the refusal below would prove nothing, since a second offer in the same
    // visit is refused anyway.
    newVisit();
    coordinator->markFreshOnboardingComplete();
    EXPECT_FALSE(finish(coordinator->considerPostOnboardingPermission(&page, {})));
    EXPECT_EQ(page.sheets.size(), 1);
    EXPECT_TRUE(platform->policy().scheduleShown);
}

TEST_F(PermissionFlow, ChoosingEnableRequestsThePermissionAndEndsTheOffers)
{
    auto offer = coordinator->considerScheduledTaskPermission(&page, {});
    ASSERT_TRUE(test::waitFor([&] { return page.sheets.size() == 1; }));
    answerSheet(true);
    EXPECT_TRUE(finish(offer));
    EXPECT_EQ(platform->requests, 1);
    EXPECT_EQ(platform->event(u"notification_enable_tapped"_s).value(u"ordinal"_s), 1);
    const QVariantMap result = platform->event(u"notification_permission_result"_s);
    EXPECT_EQ(result.value(u"authorization"_s), u"authorized"_s);
    EXPECT_EQ(result.value(u"ordinal"_s), 1);
    // Suppression is stored in the policy, so the offers stay ended for later visits too.
    EXPECT_TRUE(platform->policy().suppressed);
    // The new authorization reaches access() through a refresh that may end after the offer's
    // future, hence the wait.
    ASSERT_TRUE(test::waitFor([&] { return coordinator->access().authorization == Auth::authorized; }));
}

TEST_F(PermissionFlow, AFailedRequestAfterEnableShowsTheErrorToast)
{
    platform->requestFails = true;
    auto offer = coordinator->considerScheduledTaskPermission(&page, {});
    ASSERT_TRUE(test::waitFor([&] { return page.sheets.size() == 1; }));
    answerSheet(true);
    // True means that the offer was made, not that the permission was granted.
    EXPECT_TRUE(finish(offer));
    EXPECT_EQ(page.toasts, QStringList{u"Could not enable notifications. Please try again."_s});
    EXPECT_FALSE(coordinator->isPermissionFlowActive());
}

// Each value makes one condition unsuitable and leaves the others calm, so a failing case points
// at the check that let the offer through.
enum class Unsafe { keyboard, transition, modal, appLock, updateDialog, notShown, canShowFalse };

class UnsafeSurface : public PermissionFlow, public ::testing::WithParamInterface<Unsafe> {};

TEST_P(UnsafeSurface, MakesNoOfferAndLeavesNoReservation)
{
    bool canShow = true;
    switch (GetParam()) {
    case Unsafe::keyboard:
        // The inset is nonzero while the keyboard covers the bottom of the page.
        page.inset = 280;
        break;
    case Unsafe::transition:
        page.settled = false;
        break;
    case Unsafe::modal:
        page.current = false;
        break;
    case Unsafe::appLock:
        platform->locked = true;
        break;
    case Unsafe::updateDialog:
        coordinator->setUpdateFlowActive(true);
        break;
    case Unsafe::notShown:
        page.shown = false;
        break;
    case Unsafe::canShowFalse:
        canShow = false;
        break;
    }
    EXPECT_FALSE(finish(coordinator->considerScheduledTaskPermission(&page, [&] { return canShow; })));
    EXPECT_TRUE(page.sheets.isEmpty());
    const NotificationPermissionPolicy p = platform->policy();
    // -1 means that no visit is reserved. A visit number left here would use up this visit's offer
    // although nothing was shown.
    EXPECT_EQ(p.blockedVisit, -1);
    EXPECT_FALSE(p.scheduleShown);
    EXPECT_FALSE(p.suppressed);
    // Once calm again, the same visit still gets its offer.
    page.inset = 0;
    page.settled = page.current = page.shown = true;
    canShow = true;
    platform->locked = false;
    // Every condition is reset, whichever one the case changed, so the second half is the same for
    // all of them.
    coordinator->setUpdateFlowActive(false);
    auto later = coordinator->considerScheduledTaskPermission(&page, [&] { return canShow; });
    ASSERT_TRUE(test::waitFor([&] { return page.sheets.size() == 1; }));
    answerSheet(false);
    EXPECT_TRUE(finish(later));
}

// A new Unsafe value must be added to this list as well as to the switch; otherwise it is never
// run.
INSTANTIATE_TEST_SUITE_P(Cases, UnsafeSurface,
                         ::testing::Values(Unsafe::keyboard, Unsafe::transition, Unsafe::modal,
                                           Unsafe::appLock, Unsafe::updateDialog, Unsafe::notShown,
                                           Unsafe::canShowFalse));

TEST_F(PermissionFlow, TheSurfaceTurningUnsafeAfterTheReservationRestoresIt)
{
    // The second settings read comes after the reservation's checks; the page is covered then.
    int asked = 0; // before the policy, before the reservation, after it
    // The count picks the moment: calls 1 and 2 give true, call 3 gives 3 < 3, which is false, so
    // the page becomes unsuitable just after the reservation was written. Adding or removing a
    // canShow check in the coordinator shifts this number.
    auto offer = coordinator->considerScheduledTaskPermission(&page, [&asked] { return ++asked < 3; });
    EXPECT_FALSE(finish(offer));
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(page.sheets.isEmpty());
    // Back to the value from before the reservation, so a later attempt in this visit is still
    // possible.
    EXPECT_EQ(platform->policy().blockedVisit, -1);
    EXPECT_FALSE(platform->policy().scheduleShown);
}

TEST_F(PermissionFlow, AGrantedOrRefusedPermissionEndsTheAutomaticOffers)
{
    for (Auth a : {Auth::authorized, Auth::denied}) {
        // A new platform for each round, because the suppression stored in the first would make
        // the second pass without checking its own authorization.
        platform = std::make_shared<test::FakePermissionPlatform>();
        platform->authorization = a;
        coordinator = build();
        EXPECT_FALSE(finish(coordinator->considerScheduledTaskPermission(&page, {})));
        EXPECT_TRUE(page.sheets.isEmpty());
        EXPECT_TRUE(platform->policy().suppressed) << authorizationName(a).toStdString();
    }
}

TEST_F(PermissionFlow, TwoMomentsRacingReserveOnce)
{
    // Two coordinators over one store reach the reservation together; the store's chain decides.
    auto other = build();
    test::FakeViewContext otherPage;
    auto a = coordinator->considerScheduledTaskPermission(&page, {});
    auto b = other->considerScheduledTaskPermission(&otherPage, {});
    ASSERT_TRUE(test::waitFor([&] { return page.sheets.size() + otherPage.sheets.size() >= 1; }));
    // The wait above ends at the first sheet; this gives a wrong second one time to appear before
    // the count is checked.
    settle();
    EXPECT_EQ(page.sheets.size() + otherPage.sheets.size(), 1);
    // Either coordinator may win, so the test closes whichever sheet is open.
    for (auto *p : {&page, &otherPage})
        if (!p->openSheets.isEmpty())
            p->openSheets.takeFirst().resolve(std::nullopt);
    settle();
    clock.advance(150);
    finish(a);
    finish(b);
    // One offer was shown and reports true; the other lost the reservation and reports false.
    EXPECT_NE(a.result(), b.result());
}

TEST_F(PermissionFlow, ACategoryOffOpensTheNotificationSettingsPageAndRefreshesOnItsPop)
{
    http.transport->always[u"GET "_s + keys::preferencesPath] = {
        200, QJsonObject{{u"schedulesAndActions"_s, false}}};
    // The refresh must finish first, because the button's label and the enable flow both depend on
    // the category value it loads.
    finish(coordinator->refreshPermissionAccess());
    EXPECT_EQ(coordinator->access().actionLabel(Source::schedule), u"Notification settings"_s);
    auto flow = coordinator->enableNotifications(&page, Source::schedule, {});
    // The flow ends while the pushed page is still open, so finish() does not wait for the pop;
    // the refresh follows the pop separately.
    finish(flow);
    EXPECT_EQ(page.pushed, QStringList{u"/notification-settings"_s});
    // The permission is still undetermined here, yet the system is not asked: a category that is
    // off leads to the settings page first.
    EXPECT_EQ(platform->requests, 0);
    settle();
    // Taken after settle(), so that a read already under way is not mistaken for the one the pop
    // causes.
    const int before = preferenceReads();
    // An empty object turns the category back on, since a missing preference reads as enabled.
    http.transport->always[u"GET "_s + keys::preferencesPath] = {200, QJsonObject{}};
    page.openPages.takeFirst().resolve(core::Done{});
    ASSERT_TRUE(test::waitFor([&] { return preferenceReads() > before; }));
    // The count above rises when the request is sent, but access() changes only after the reply is
    // handled, so this needs a wait of its own.
    ASSERT_TRUE(test::waitFor([&] { return coordinator->access().categoryEnabled(Source::schedule); }));
}

TEST_F(PermissionFlow, ARefusedPermissionOpensTheSystemSettings)
{
    // The system would not prompt again in this state, so the flow sends the user to the settings
    // and makes no request.
    platform->authorization = Auth::deniedPermanently;
    finish(coordinator->enableNotifications(&page, Source::slowResponse, {}));
    EXPECT_EQ(platform->settingsOpened, 1);
    EXPECT_EQ(platform->requests, 0);
    EXPECT_EQ(platform->event(u"notification_settings_opened"_s).value(u"source"_s), u"slowResponse"_s);
}

TEST_F(PermissionFlow, TwoTapsRunOneFlowThatSwitchesDeliveryOn)
{
    // The key ends with the user id and stores the negative: "true" means that delivery is off for
    // u1.
    kv.insert(u"notifications.delivery.disabled.u1"_s, u"true"_s);
    auto first = coordinator->enableNotifications(&page, Source::schedule, {});
    // Started before the first has finished. Both futures complete, but the counts below show a
    // single flow.
    auto second = coordinator->enableNotifications(&page, Source::schedule, {});
    finish(first);
    finish(second);
    EXPECT_EQ(platform->eventNames().count(u"notification_enable_tapped"_s), 1);
    // Ordinals number the automatic offers from 1; enabling from a button is not one of them and
    // logs 0.
    EXPECT_EQ(platform->event(u"notification_enable_tapped"_s).value(u"ordinal"_s), 0);
    EXPECT_EQ(platform->requests, 1);
    EXPECT_TRUE(coordinator->isDeliveryEnabled());
    // Switching on writes "false" and does not remove the key.
    EXPECT_EQ(kv.value(u"notifications.delivery.disabled.u1"_s), u"false"_s);
}

TEST_F(PermissionFlow, AFailedEnableWhileStillShownSaysSo)
{
    platform->requestFails = true;
    finish(coordinator->enableNotifications(&page, Source::slowResponse, {}));
    EXPECT_EQ(page.toasts, QStringList{u"Could not enable notifications. Please try again."_s});
    // Not shown any more: no toast.
    page.toasts.clear();
    // The request still fails as before; with the page hidden there is nowhere to show the
    // message.
    page.shown = false;
    finish(coordinator->enableNotifications(&page, Source::slowResponse, {}));
    EXPECT_TRUE(page.toasts.isEmpty());
}

TEST_F(PermissionFlow, ARefreshBegunBeforeLogoutPublishesNothing)
{
    // Stops the refresh at its settings read, so the logout can happen in the middle of it.
    platform->holdSettings = true;
    auto refresh = coordinator->refreshPermissionAccess();
    ASSERT_TRUE(test::waitFor([&] { return !platform->heldSettings.isEmpty(); }));
    finish(coordinator->disableRegistration());
    // Another user signs in before the old read is answered, so the late result belongs to neither
    // the current session nor the current user.
    platform->user = u"u2"_s;
    platform->releaseSettings();
    finish(refresh);
    // Gives a wrong late publication time to arrive before the state is compared.
    settle();
    EXPECT_EQ(coordinator->access(), NotificationAccessState::signedOut());
}

TEST_F(PermissionFlow, OnlyTheLatestRefreshPublishesAndPreferencesSurviveAFailedFetch)
{
    http.transport->always[u"GET "_s + keys::preferencesPath] = {
        200, QJsonObject{{u"assistantResponses"_s, false}}};
    finish(coordinator->refreshPermissionAccess());
    ASSERT_TRUE(coordinator->access().preferences);
    EXPECT_FALSE(coordinator->access().preferences->assistantResponses);
    // The 500 makes the fetch fail while the settings read succeeds. The new authorization must be
    // published together with the preferences from the first refresh.
    http.transport->always[u"GET "_s + keys::preferencesPath] = {500, QJsonObject{}};
    platform->authorization = Auth::denied;
    finish(coordinator->refreshPermissionAccess());
    EXPECT_EQ(coordinator->access().authorization, Auth::denied);
    ASSERT_TRUE(coordinator->access().preferences);
    EXPECT_FALSE(coordinator->access().preferences->assistantResponses);
}

TEST_F(PermissionFlow, DismissingTheSuggestionLastsTheVisit)
{
    finish(coordinator->refreshPermissionAccess());
    EXPECT_TRUE(coordinator->access().needsAction(Source::slowResponse));
    coordinator->dismissSlowResponseSuggestion();
    EXPECT_FALSE(coordinator->access().needsAction(Source::slowResponse));
    // The dismissal covers the slow response suggestion alone; the schedule action stays.
    EXPECT_TRUE(coordinator->access().needsAction(Source::schedule));
    EXPECT_EQ(platform->event(u"notification_inline_dismissed"_s).value(u"source"_s), u"slowResponse"_s);
    // A refresh builds the access state again, so this checks that the dismissal is carried over
    // within the visit.
    finish(coordinator->refreshPermissionAccess());
    EXPECT_TRUE(coordinator->access().inlineDismissed);
    newVisit();
    // The new visit clears the flag through an update that may arrive after newVisit() returns.
    ASSERT_TRUE(test::waitFor([&] { return !coordinator->access().inlineDismissed; }));
    EXPECT_TRUE(coordinator->access().needsAction(Source::slowResponse));
}

TEST_F(PermissionFlow, AnActionShownIsLoggedOncePerSurface)
{
    coordinator->recordNotificationActionShown(Source::schedule, u"task-1"_s);
    coordinator->recordNotificationActionShown(Source::schedule, u"task-1"_s);
    coordinator->recordNotificationActionShown(Source::schedule, u"task-2"_s);
    // Three calls give two events: the source and the surface id together decide what counts as a
    // repeat.
    EXPECT_EQ(platform->eventNames().count(u"notification_action_shown"_s), 2);
}

TEST_F(PermissionFlow, DeliveryOffEndsTheOffersAndSurvivesANewCoordinator)
{
    finish(coordinator->setDeliveryEnabled(false));
    EXPECT_TRUE(platform->policy().suppressed);
    EXPECT_FALSE(coordinator->access().deliveryEnabled);
    // Only the stored value carries over to the new coordinator, and the switch must be right at
    // once, before any refresh has run.
    coordinator = build();
    EXPECT_FALSE(coordinator->isDeliveryEnabled());
    EXPECT_FALSE(coordinator->canPresentNotificationType(u"assistant_completed"_s));
    // A full refresh must keep the stored switch and not fall back to enabled.
    finish(coordinator->refreshPermissionAccess());
    EXPECT_FALSE(coordinator->access().deliveryEnabled);
}

TEST_F(PermissionFlow, PauseBeginsAVisitOnlyAfterThirtyMinutes)
{
    finish(coordinator->refreshPermissionAccess());
    const qint64 visit = platform->policy().visit;
    coordinator->setLifecycleState(NotificationLifecycle::paused);
    // 29 * 60'000 = 1,740,000 ms, one minute short of a new visit.
    clock.advance(29 * 60'000);
    coordinator->setLifecycleState(NotificationLifecycle::resumed);
    settle();
    EXPECT_EQ(platform->policy().visit, visit);
    newVisit();
    // Pauses are not added up: 29 minutes and then 30 give one new visit, because the second pause
    // is measured from its own start.
    EXPECT_EQ(platform->policy().visit, visit + 1);
}

} // namespace
