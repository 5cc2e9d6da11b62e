#pragma once
// ChatJourneyLessons: what the chat page asks of the journey and of the in-app lessons: loading
// them, the first-use lesson, a contextual lesson after a turn, whether guidance is on screen, and
// closing the guidance the user may dismiss from the page.
#include "core/async/future.h"

#include <QString>

namespace osvara::chat {

class ChatJourneyLessons {
public:
    virtual ~ChatJourneyLessons() = default;

    // Loads the lessons' progress, told whether the user has conversations.
    virtual core::Future<core::Done> load(bool hasConversations) = 0;
    // Education is enabled and a first-use lesson is offered.
    virtual bool firstUseLessonOffered() const = 0;
    virtual core::Future<bool> startFirstUseLessonIfEligible() = 0;
    virtual void maybeStartContextualLesson(const QString &lesson, const QString &source) = 0;
    // A lesson or a discovery tip is active (no notification offer meanwhile).
    virtual bool guidanceActive() const = 0;
    // A lesson runs or a discovery tip is active: Escape and Back on the page close it.
    virtual bool dismissibleGuidance() const { return false; }
    // Dismisses the active discovery tip, or else closes the running lesson.
    virtual void dismissGuidance() {}
    // Refreshes the journey summary.
    virtual void loadJourney() = 0;
};

// Journey and lessons switched off: nothing is offered, nothing loads.
class DisabledJourneyLessons final : public ChatJourneyLessons {
public:
    core::Future<core::Done> load(bool) override { return core::Future<core::Done>::ready({}); }
    bool firstUseLessonOffered() const override { return false; }
    core::Future<bool> startFirstUseLessonIfEligible() override { return core::Future<bool>::ready(false); }
    void maybeStartContextualLesson(const QString &, const QString &) override {}
    bool guidanceActive() const override { return false; }
    void loadJourney() override {}
};

} // namespace osvara::chat
