/*
 * Assembles the controllers of the tasks page and the details page by filling a services struct
 * with callbacks and handing it over. Both take a fresh tasks controller, the same editor services
 * and the same run report, so their behaviour stays alike. The tasks page alone adds the
 * notification offers and the listener for finished runs. Lifetimes are carried by the callbacks:
 * what a page needs later is captured as a shared pointer or a copy, since the local builders are
 * gone by then.
 */
#include "app/scheduled_pages.h"

#include "app/shell_notification_view.h"
#include "app/store_composer_agent_catalog.h"
#include "core/locator/service_locator.h"
#include "core/navigation/navigator_key.h"
#include "core/routes/qent_navigation_service.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/toast/qent_toast.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/journey/product_education_controller.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/notifications/view/notification_access_controller.h"
#include "feature/scheduledTasks/controller/scheduled_run_notification_coordinator.h"
#include "feature/scheduledTasks/view/scheduled_run_report_sheet.h"
#include "feature/scheduledTasks/view/scheduled_task_details_controller.h"
#include "feature/scheduledTasks/view/scheduled_tasks_page_controller.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "feature/store/model/network/service_network_service.h"

#include <QQmlEngine>

namespace osvara::app {

namespace {

// Makes a new controller on each call, so two pages never share one; the message client beneath it
// is the one the chat area holds.
std::shared_ptr<scheduled::ScheduledTasksController> tasksController(const Areas &areas)
{
    // The strong reference inside the callback keeps the coordinator alive for as long as the
    // tasks controller can call it.
    auto coordinator = areas.notifications.coordinator->shared();
    scheduled::ScheduledTasksController::ClearDeliveredEvent clear = [coordinator](const QString &key) {
        return coordinator->clearDeliveredEvent(key);
    };
    return std::make_shared<scheduled::ScheduledTasksController>(
        std::make_shared<scheduled::MessageNetworkScheduledTasks>(areas.chat.messages), std::move(clear));
}

scheduled::ScheduledTaskEditorController::Services editorServices(const Areas &areas)
{
    scheduled::ScheduledTaskEditorController::Services s;
    // With nobody signed in the time zone keeps its default.
    if (const auto user = session::QentAuth::curentUser())
        s.userTimezone = user->timezone;
    s.showError = [](const QString &message) { core::QentToast::showError(message); };
    s.motion = areas.platform.motion.get();
    s.showHint = [](const QString &title, const QString &message) {
        core::QentToast::showHint(message, title);
    };
    // The "@" picker over the store's one catalog; each editor makes its own mention controller.
    auto catalog = areas.store.catalog->shared();
    auto service = areas.store.service;
    // The seam is built from plain references, so its deleter holds the catalog and the service:
    // both stay alive until the seam has been deleted, whichever editor lets go last.
    s.agents = std::shared_ptr<chat::ComposerAgentCatalog>(
        new StoreComposerAgentCatalog(*catalog, *service),
        [catalog, service](chat::ComposerAgentCatalog *seam) { delete seam; });
    return s;
}

// Shows a run's report over the page; it also marks the run viewed.
std::function<core::Future<core::Done>(QQuickItem *, const chat::ScheduledTaskRun &)>
runReport(std::shared_ptr<scheduled::ScheduledTasksController> tasks, const LateNavigation &navigation)
{
    // The callback owns a share of the tasks controller, and each report gets it too, so a report
    // opened from a page works on the same tasks as that page.
    return [tasks, navigation](QQuickItem *context, const chat::ScheduledTaskRun &run) {
        scheduled::ScheduledRunReport::Services report;
        report.controller = tasks;
        report.navigate = [navigation](const QString &route, const QVariant &argument) {
            (void)navigation.toWithParameters(route, argument);
        };
        report.showSnackBar = [](const QString &text) { core::QentToast::showError(text); };
        return scheduled::ScheduledRunReportSheet::show(context, run, report);
    };
}

// The tasks page's notification offer after a create and its "Enable alerts", over the
// coordinator and the view the page registers.
struct PageNotificationOffers {
    std::unique_ptr<notifications::NotificationAccessController> access;
    std::unique_ptr<ShellNotificationView> view;
};

// Both offers live in one shared holder that the callbacks below capture; the holder lasts as long
// as any of them does, which is what keeps the raw pointer given to the page valid.
void offerNotifications(const Areas &areas, scheduled::ScheduledTasksPageController::Services &s)
{
    auto coordinator = areas.notifications.coordinator->shared();
    auto offers = std::make_shared<PageNotificationOffers>();
    offers->access = std::make_unique<notifications::NotificationAccessController>(coordinator.get());
    s.notificationAccess = offers->access.get();
    s.notificationView = [offers, root = shellNotificationRoot(areas)](QObject *view) {
        auto *handle = qobject_cast<notifications::NotificationViewHandle *>(view);
        // Registering the same handle again changes nothing. A null object, or one that is not a
        // view handle, falls through and drops the current view.
        if (offers->view && offers->view->handle() == handle)
            return;
        // The new view is constructed before the old one is destroyed, so when handle A is
        // replaced by handle B both exist for a moment.
        offers->view = handle ? std::make_unique<ShellNotificationView>(handle, root) : nullptr;
    };
    auto education = areas.journey.education->shared();
    // Quiet means no lesson is running and no discovery tip is active or suspended; a suspended
    // tip alone is enough to make this false.
    s.educationQuiet = [education] {
        const core::ProductEducationState e = education->state();
        return e.activeLesson == core::EducationLesson::none && !e.discoveryTipActive &&
               !e.discoveryTipSuspended;
    };
    s.offerPermission = [coordinator, offers](std::function<bool()> canShow) {
        // Without a registered view there is nowhere to ask, so the answer is false at once and
        // the coordinator is not consulted.
        if (!offers->view)
            return core::Future<bool>::ready(false);
        return coordinator->considerScheduledTaskPermission(offers->view.get(), std::move(canShow));
    };
}

} // namespace

QObject *newScheduledTasksPage(const Areas &areas, QObject *parent)
{
    scheduled::ScheduledTasksPageController::Services s;
    s.tasks = tasksController(areas);
    s.addTerminalListener = [runs = areas.scheduled.runs](std::function<void()> listener) {
        return runs->addTerminalListener(std::move(listener));
    };
    s.showSuccess = [](const QString &message) { core::QentToast::showSuccess(message); };
    s.showError = [](const QString &message) { core::QentToast::showError(message); };
    // Must follow the assignment of the tasks above: the pointer is copied here, and an earlier
    // call would capture a null one.
    s.openRun = runReport(s.tasks, areas.platform.navigation);
    s.editor = editorServices(areas);
    offerNotifications(areas, s);
    return new scheduled::ScheduledTasksPageController(std::move(s), parent);
}

// Returns null when the route's details do not parse, so the caller has to handle a missing
// controller.
QObject *newScheduledTaskDetails(const Areas &areas, const QVariantMap &details)
{
    auto args = scheduled::ScheduledTaskDetailsRouteArgs::fromObject(details);
    if (!args)
        return nullptr;
    // The task the opener already has shows at once.
    const QVariant task = details.value(QStringLiteral("task"));
    // Only a value holding exactly this type is taken; anything else leaves the task as the
    // argument reader set it.
    if (task.metaType() == QMetaType::fromType<scheduled::ScheduledTask>())
        args->task = task.value<scheduled::ScheduledTask>();
    scheduled::ScheduledTaskDetailsController::Services s;
    s.tasks = tasksController(areas);
    s.showSuccess = [](const QString &message) { core::QentToast::showSuccess(message); };
    s.showError = [](const QString &message) { core::QentToast::showError(message); };
    s.navigate = [navigation = areas.platform.navigation](const QString &route, const QVariant &argument) {
        (void)navigation.toWithParameters(route, argument);
    };
    s.openRun = runReport(s.tasks, areas.platform.navigation);
    s.editor = editorServices(areas);
    auto *controller = new scheduled::ScheduledTaskDetailsController(*args, std::move(s));
    // The page holds it; it goes when the page does.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::JavaScriptOwnership);
    return controller;
}

} // namespace osvara::app
