/*
 * Answers the chat page's lesson questions from the application's product education, to which
 * loads, starts and closings are passed on. Nothing is cached: each question takes a new state
 * snapshot, so answers follow the education's changes. The journey refresh goes to a separate
 * callback.
 */
#include "feature/chat/controller/page/education_journey_lessons.h"

namespace osvara::chat {

EducationJourneyLessons::EducationJourneyLessons(core::ProductEducation &education,
                                                 std::function<void()> loadJourney)
    : _education(education), _loadJourney(std::move(loadJourney))
{}

core::Future<core::Done> EducationJourneyLessons::load(bool hasConversations)
{
    return _education.load(hasConversations);
}

bool EducationJourneyLessons::firstUseLessonOffered() const
{
    const core::ProductEducationState s = _education.state();
    return s.enabled && s.phase == core::EducationPhase::offered;
}

core::Future<bool> EducationJourneyLessons::startFirstUseLessonIfEligible()
{
    return _education.startFirstUseLessonIfEligible();
}

void EducationJourneyLessons::maybeStartContextualLesson(const QString &lesson, const QString &source)
{
    _education.maybeStartContextualLesson(core::educationLessonOf(lesson), source);
}

// Broader than dismissibleGuidance(): a suspended discovery tip counts here, yet with no lesson
// running and no active tip there is nothing to dismiss.
bool EducationJourneyLessons::guidanceActive() const
{
    const core::ProductEducationState s = _education.state();
    return s.activeLesson != core::EducationLesson::none || s.discoveryTipActive || s.discoveryTipSuspended;
}

bool EducationJourneyLessons::dismissibleGuidance() const
{
    const core::ProductEducationState s = _education.state();
    return s.lessonRunning() || s.discoveryTipActive;
}

void EducationJourneyLessons::dismissGuidance()
{
    // One call closes one thing, the tip before the lesson; with both showing, a second call is
    // needed for the lesson.
    const core::ProductEducationState s = _education.state();
    if (s.discoveryTipActive)
        _education.dismissActiveDiscoveryTip();
    else if (s.lessonRunning())
        _education.closeLesson();
}

void EducationJourneyLessons::loadJourney()
{
    // The constructor's default leaves this empty, and calling an empty std::function would throw.
    if (_loadJourney)
        _loadJourney();
}

} // namespace osvara::chat
