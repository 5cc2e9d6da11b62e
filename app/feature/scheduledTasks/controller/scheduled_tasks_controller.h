#pragma once
// ScheduledTasksController: the one door from the scheduled-task views to the backend. Each call
// turns one task endpoint into a model value or a result record; it keeps nothing between calls.
// A failed reply is a value with the call's error text; the failure of the REST layer itself
// reaches the caller of a load, and is caught into the result of an action.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/exception/qent_app_exception.h"
#include "feature/scheduledTasks/controller/scheduled_tasks_service.h"
#include "feature/scheduledTasks/model/scheduled_task_draft.h"
#include "feature/scheduledTasks/model/scheduled_tasks_results.h"

#include <functional>
#include <memory>
#include <optional>

namespace osvara::scheduled {

template <typename T> using Loaded = core::Expected<T, core::QentAppException>;

class ScheduledTasksController {
public:
    // Forgets a delivered event (a run's banner or notification) once the run is viewed.
    using ClearDeliveredEvent = std::function<core::Future<core::Done>(const QString &eventKey)>;

    ScheduledTasksController(std::shared_ptr<ScheduledTasksService> service,
                             ClearDeliveredEvent clearDeliveredEvent = {});

    core::Future<Loaded<ScheduledTasksLoadResult>> loadTasks(const std::optional<QString> &cursor = {}) const;
    core::Future<Loaded<ScheduledTaskRunsResult>>
    loadRunFeed(const std::optional<QString> &cursor = {}) const;
    core::Future<Loaded<std::optional<ScheduledTask>>> loadTask(const QString &taskId) const;
    core::Future<Loaded<ScheduledTaskRunsResult>> loadRuns(const QString &taskId,
                                                           const std::optional<QString> &cursor = {}) const;

    core::Future<ScheduledTasksActionResult> createTask(const ScheduledTaskDraft &draft) const;
    core::Future<ScheduledTasksActionResult> updateTask(const QString &taskId,
                                                        const ScheduledTaskDraft &draft) const;
    core::Future<ScheduledTasksActionResult> deleteTask(const QString &taskId) const;
    core::Future<ScheduledTasksActionResult> runTask(const QString &taskId) const;
    core::Future<ScheduledTasksActionResult> pauseTask(const QString &taskId) const;
    core::Future<ScheduledTasksActionResult> resumeTask(const QString &taskId) const;
    core::Future<ScheduledTasksActionResult> approveCheckpoint(const QString &taskId,
                                                               const QString &runId) const;
    core::Future<ScheduledTasksActionResult> cancelRun(const QString &taskId, const QString &runId) const;
    // The conversation id is the result's data "conversationId".
    core::Future<ScheduledTasksActionResult> ensureConversation(const QString &taskId) const;

    // Whether the backend accepted it; on success the run's "scheduled:" and "action:" events are
    // cleared, one after the other.
    core::Future<Loaded<bool>> markRunViewed(const QString &runId) const;

    // The error text of a failed reply: its "message" (a text, or a list joined by lines), the
    // server's own message, its error, else "Please try again.".
    static QString responseError(const std::optional<core::ServerResponse> &reply);

private:
    core::Future<ScheduledTasksActionResult> taskAction(core::Future<chat::RestResult> call,
                                                        bool parseTask = true) const;

    std::shared_ptr<ScheduledTasksService> _service;
    ClearDeliveredEvent _clearDeliveredEvent;
};

} // namespace osvara::scheduled
