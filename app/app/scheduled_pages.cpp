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

using core::locator;

namespace {

std::shared_ptr<scheduled::ScheduledTasksController> tasksController()
{
    auto messages = locator().getShared<chat::MessageNetworkService>();
    scheduled::ScheduledTasksController::ClearDeliveredEvent clear;
    if (locator().isRegistered<notifications::NotificationCoordinator>()) {
        auto coordinator = locator().getShared<notifications::NotificationCoordinator>();
        clear = [coordinator](const QString &key) { return coordinator->clearDeliveredEvent(key); };
    }
    return std::make_shared<scheduled::ScheduledTasksController>(
        std::make_shared<scheduled::MessageNetworkScheduledTasks>(messages), std::move(clear));
}

void navigate(const QString &route, const QVariant &argument)
{
    if (locator().isRegistered<core::QentNavigationService>())
        (void)locator().get<core::QentNavigationService>().toWithParameters(route, argument);
}

scheduled::ScheduledTaskEditorController::Services editorServices()
{
    scheduled::ScheduledTaskEditorController::Services s;
    if (const auto user = session::QentAuth::curentUser())
        s.userTimezone = user->timezone;
    s.showError = [](const QString &message) { core::QentToast::showError(message); };
    if (locator().isRegistered<core::MotionPolicy>())
        s.motion = &locator().get<core::MotionPolicy>();
    s.showHint = [](const QString &title, const QString &message) {
        core::QentToast::showHint(message, title);
    };
    // The "@" picker over the store's one catalog; each editor makes its own mention controller.
    if (locator().isRegistered<store::MiniAppCatalogController>() &&
        locator().isRegistered<store::ServiceNetworkService>()) {
        auto catalog = locator().getShared<store::MiniAppCatalogController>();
        auto service = locator().getShared<store::ServiceNetworkService>();
        s.agents = std::shared_ptr<chat::ComposerAgentCatalog>(
            new StoreComposerAgentCatalog(*catalog, *service),
            [catalog, service](chat::ComposerAgentCatalog *seam) { delete seam; });
    }
    return s;
}

// Shows a run's report over the page; it also marks the run viewed.
std::function<core::Future<core::Done>(QQuickItem *, const chat::ScheduledTaskRun &)>
runReport(std::shared_ptr<scheduled::ScheduledTasksController> tasks)
{
    return [tasks](QQuickItem *context, const chat::ScheduledTaskRun &run) {
        scheduled::ScheduledRunReport::Services report;
        report.controller = tasks;
        report.navigate = &navigate;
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

void offerNotifications(scheduled::ScheduledTasksPageController::Services &s)
{
    if (!locator().isRegistered<notifications::NotificationCoordinator>())
        return;
    auto coordinator = locator().getShared<notifications::NotificationCoordinator>();
    auto offers = std::make_shared<PageNotificationOffers>();
    offers->access = std::make_unique<notifications::NotificationAccessController>(coordinator.get());
    s.notificationAccess = offers->access.get();
    s.notificationView = [offers](QObject *view) {
        auto *handle = qobject_cast<notifications::NotificationViewHandle *>(view);
        if (offers->view && offers->view->handle() == handle)
            return;
        offers->view =
            handle ? std::make_unique<ShellNotificationView>(handle, shellNotificationRoot()) : nullptr;
    };
    if (locator().isRegistered<journey::ProductEducationController>()) {
        auto education = locator().getShared<journey::ProductEducationController>();
        s.educationQuiet = [education] {
            const core::ProductEducationState e = education->state();
            return e.activeLesson == core::EducationLesson::none && !e.discoveryTipActive &&
                   !e.discoveryTipSuspended;
        };
    }
    s.offerPermission = [coordinator, offers](std::function<bool()> canShow) {
        if (!offers->view)
            return core::Future<bool>::ready(false);
        return coordinator->considerScheduledTaskPermission(offers->view.get(), std::move(canShow));
    };
}

} // namespace

QObject *newScheduledTasksPage(QObject *parent)
{
    scheduled::ScheduledTasksPageController::Services s;
    s.tasks = tasksController();
    if (locator().isRegistered<scheduled::ScheduledRunNotificationCoordinator>()) {
        auto runs = locator().getShared<scheduled::ScheduledRunNotificationCoordinator>();
        s.addTerminalListener = [runs](std::function<void()> listener) {
            return runs->addTerminalListener(std::move(listener));
        };
    }
    s.showSuccess = [](const QString &message) { core::QentToast::showSuccess(message); };
    s.showError = [](const QString &message) { core::QentToast::showError(message); };
    s.openRun = runReport(s.tasks);
    s.editor = editorServices();
    offerNotifications(s);
    return new scheduled::ScheduledTasksPageController(std::move(s), parent);
}

QObject *newScheduledTaskDetails(const QVariantMap &details)
{
    auto args = scheduled::ScheduledTaskDetailsRouteArgs::fromObject(details);
    if (!args)
        return nullptr;
    // The task the opener already has shows at once.
    const QVariant task = details.value(QStringLiteral("task"));
    if (task.metaType() == QMetaType::fromType<scheduled::ScheduledTask>())
        args->task = task.value<scheduled::ScheduledTask>();
    scheduled::ScheduledTaskDetailsController::Services s;
    s.tasks = tasksController();
    s.showSuccess = [](const QString &message) { core::QentToast::showSuccess(message); };
    s.showError = [](const QString &message) { core::QentToast::showError(message); };
    s.navigate = &navigate;
    s.openRun = runReport(s.tasks);
    s.editor = editorServices();
    auto *controller = new scheduled::ScheduledTaskDetailsController(*args, std::move(s));
    // The page holds it; it goes when the page does.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::JavaScriptOwnership);
    return controller;
}

} // namespace osvara::app
