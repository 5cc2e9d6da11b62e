#pragma once
// ChatPageServices: what the chat page runs on besides the chat controller. Absent parts are the
// quiet forms: the system clock, no profile, lessons off, no rating prompt, no reports.
#include "feature/chat/controller/page/agent_rating_prompt.h"
#include "feature/chat/controller/page/chat_journey_lessons.h"
#include "feature/chat/controller/page/chat_profile_credits.h"
#include "feature/chat/controller/page/chat_surface_reports.h"

#include <memory>

namespace osvara::chat {

class ChatScheduler;
class ScheduledReplyContextProvider;
class WorkspaceSlots;

struct ChatPageServices {
    ChatScheduler *scheduler = nullptr; // outlives the page; null: the system clock
    std::shared_ptr<ChatProfileCredits> profile;
    std::shared_ptr<ChatJourneyLessons> lessons;
    std::shared_ptr<AgentRatingPrompt> rating;
    ChatSurfaceReports surfaces;
    WorkspaceSlots *workspace = nullptr; // outlives the page; null: no sidebar and no rating slot
    ScheduledReplyContextProvider *replyContext = nullptr; // outlives the page; null: none kept
    bool reducedMotion = false;                            // the platform asks for no animations
};

} // namespace osvara::chat
