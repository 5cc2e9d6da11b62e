#pragma once
// ScheduledRunReportSheet: opens one run's report as a dialog at most 640 wide over the given
// item's window, and marks the run viewed on the server without waiting.
#include "core/async/future.h"
#include "feature/chat/model/scheduled_task_run.h"
#include "feature/scheduledTasks/view/scheduled_run_report.h"

#include <QQuickItem>

namespace osvara::scheduled {

class ScheduledRunReportSheet {
public:
    // Completes when the sheet closes (at once when it could not be shown).
    static core::Future<core::Done> show(QQuickItem *context, const chat::ScheduledTaskRun &run,
                                         ScheduledRunReport::Services services);
};

} // namespace osvara::scheduled
