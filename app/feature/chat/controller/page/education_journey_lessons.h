#pragma once
// EducationJourneyLessons: the chat page's lessons over the application's product education; the
// journey's refresh is given apart.
#include "core/education/product_education.h"
#include "feature/chat/controller/page/chat_journey_lessons.h"

#include <functional>

namespace osvara::chat {

class EducationJourneyLessons final : public ChatJourneyLessons {
public:
    // The education outlives the lessons; loadJourney may be empty.
    EducationJourneyLessons(core::ProductEducation &education, std::function<void()> loadJourney = {});

    core::Future<core::Done> load(bool hasConversations) override;
    bool firstUseLessonOffered() const override;
    core::Future<bool> startFirstUseLessonIfEligible() override;
    void maybeStartContextualLesson(const QString &lesson, const QString &source) override;
    bool guidanceActive() const override;
    bool dismissibleGuidance() const override;
    void dismissGuidance() override;
    void loadJourney() override;

private:
    core::ProductEducation &_education;
    std::function<void()> _loadJourney;
};

} // namespace osvara::chat
