#pragma once
// ProductEducationController: the application's lessons over "/users/product-education". It
// settles the phase from the server's progress and switch, starts, completes and closes lessons
// as the chat page and the composer report their steps, and sends each step to the server; a
// reply's progress is merged into the one held when it arrives, so replies in any order agree.
// One for the application; UI thread only.
#include "feature/chat/controller/product_education.h"
#include "feature/journey/product_education_progress.h"
#include "feature/profile/model/profile_network_service.h"

#include <memory>

namespace osvara::journey {

class ProductEducationController final : public chat::ProductEducation {
    Q_OBJECT
public:
    explicit ProductEducationController(std::shared_ptr<profile::ProfileNetworkService> profile,
                                        QObject *parent = nullptr);

    chat::ProductEducationState state() const override { return _state; }
    const ProductEducationProgress &progress() const { return _progress; }

    core::Future<core::Done> load(bool hasConversations) override;
    core::Future<bool> startFirstUseLessonIfEligible() override;
    void maybeStartContextualLesson(chat::EducationLesson lesson, const QString &source) override;
    void composerFocused() override;
    void miniAppPickerOpened() override;
    void miniAppSelected() override;
    void quickActionsOpened() override;
    void quickActionsClosed() override;
    void scheduledTasksOpened() override;
    void closeLesson() override;
    void dismissActiveDiscoveryTip() override;

    // The phase at rest: idle when off; completed, skipped; offered for a new user without
    // conversations; idle otherwise.
    static chat::EducationPhase restingPhase(bool enabled, const ProductEducationProgress &progress,
                                             bool hasConversations);

private:
    void startLesson(chat::EducationLesson lesson);
    void completeLesson(chat::EducationLesson lesson);
    // Sends one step; a successful reply's progress is merged into the one held then.
    core::Future<core::Done> sync(const QString &action, const QString &lessonId = {});
    void setState(const chat::ProductEducationState &next, const ProductEducationProgress &progress);

    std::shared_ptr<profile::ProfileNetworkService> _profile;
    chat::ProductEducationState _state;
    ProductEducationProgress _progress;
    core::QentLogger _logger;
};

} // namespace osvara::journey
