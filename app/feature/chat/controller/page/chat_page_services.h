#pragma once
// ChatPageServices: what the chat page runs on besides the chat controller. Absent parts are the
// quiet forms: the system clock, no profile, lessons off, no rating prompt, no reports, no
// notification offers.
#include "core/async/scheduler.h"
#include "feature/chat/controller/page/agent_rating_prompt.h"
#include "feature/chat/controller/page/chat_journey_lessons.h"
#include "feature/chat/controller/page/chat_notification_offers.h"
#include "feature/chat/controller/page/chat_profile_credits.h"
#include "feature/chat/controller/page/chat_surface_reports.h"
#include "feature/chat/controller/page/scheduled_run_notifications.h"
#include "feature/chat/model/scheduled_task_run.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace osvara::core {
class MotionPolicy;
}

namespace osvara::chat {

class ScheduledReplyContextProvider;
class WorkspaceSlots;

struct ChatPageServices {
    core::Scheduler *scheduler = nullptr; // outlives the page; null: the system clock
    std::shared_ptr<ChatProfileCredits> profile;
    std::shared_ptr<ChatJourneyLessons> lessons;
    std::shared_ptr<AgentRatingPrompt> rating;
    ChatSurfaceReports surfaces;
    WorkspaceSlots *workspace = nullptr; // outlives the page; null: no sidebar and no rating slot
    ScheduledReplyContextProvider *replyContext = nullptr; // outlives the page; null: none kept
    bool reducedMotion = false;                            // the platform asks for no animations
    // The application's motion policy, followed as the desktop's setting changes; outlives the
    // page. Null: reducedMotion above, fixed.
    core::MotionPolicy *motion = nullptr;
    // Terminal scheduled-run events; absent: none arrive.
    std::shared_ptr<ScheduledRunNotifications> scheduledRuns;
    // The notification permission offers and the slow-response card; absent: none are made.
    std::shared_ptr<ChatNotificationOffers> notificationOffers;
    // Shows a scheduled run's report; absent: nothing opens.
    std::function<void(const ScheduledTaskRun &run)> openRunReport;
    // Pushes a named route with its argument (an agent's "/service-detail"); absent: nothing opens.
    std::function<void(const QString &route, const QVariant &argument)> navigate;
    // The clipboard and the toasts of the message actions; absent: the system clipboard and
    // the application's toasts.
    std::function<void(const QString &)> copyText;
    std::function<void(const QString &)> showSuccess;
    std::function<void(const QString &)> showError;
};

} // namespace osvara::chat
