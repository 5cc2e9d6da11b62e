#pragma once
// ProductEducationController: the application's lessons over "/users/product-education". It keeps
// the user's progress in key-value storage as well, merges the stored record with the server's at
// load and sends the server the steps it missed, starts, completes and closes lessons as the chat
// page and the composer report their steps, and sends each step to the server; a reply's progress
// is merged into the one held when it arrives, so replies in any order agree. It also runs the one
// discovery tip (dragging chats into folders). One for the application; UI thread only.
#include "core/education/product_education.h"
#include "feature/journey/product_education_progress.h"
#include "feature/journey/product_education_store.h"
#include "feature/profile/model/profile_network_service.h"

#include <memory>

namespace osvara::journey {

class ProductEducationController final : public core::ProductEducation {
    Q_OBJECT
public:
    ProductEducationController(std::shared_ptr<profile::ProfileNetworkService> profile,
                               ProductEducationStore store, QObject *parent = nullptr);

    core::ProductEducationState state() const override { return _state; }
    const ProductEducationProgress &progress() const { return _progress; }

    // Reads the stored record, then the server's; the merge of both is stored and the server is
    // sent what it lacks, in the background (reconciled() settles when that ends).
    core::Future<core::Done> load(bool hasConversations) override;
    core::Future<core::Done> reconciled() const { return _reconciled; }
    core::Future<bool> startFirstUseLessonIfEligible() override;
    void maybeStartContextualLesson(core::EducationLesson lesson, const QString &source) override;
    void composerFocused() override;
    void miniAppPickerOpened() override;
    void miniAppSelected() override;
    void quickActionsOpened() override;
    void quickActionsClosed() override;
    void scheduledTasksOpened() override;
    void closeLesson() override;
    void dismissActiveDiscoveryTip() override;

    // The folder tip: shown when the course is in progress, no lesson is active, no tip is active
    // or suspended, and it was never acknowledged; hidden for a while and shown again; and
    // acknowledged for good with the outcome "completed" or "dismissed".
    void maybeStartDiscoveryTip();
    void suspendDiscoveryTip();
    void resumeDiscoveryTip();
    core::Future<core::Done> acknowledgeDiscoveryTip(const QString &outcome);

    // The phase at rest: idle when off; completed, skipped; offered for a new user without
    // conversations; idle otherwise.
    static core::EducationPhase restingPhase(bool enabled, const ProductEducationProgress &progress,
                                             bool hasConversations);

private:
    void startLesson(core::EducationLesson lesson);
    void completeLesson(core::EducationLesson lesson);
    // Sends one step; a successful reply's progress is merged into the one held then and stored.
    // Gives false when the step failed (no answer, or a progress that does not read).
    core::Future<bool> sync(const ProductEducationStep &step);
    // Sends the steps one after another; a failure stops the rest.
    core::Future<core::Done> syncAll(QList<ProductEducationStep> steps);
    void setState(const core::ProductEducationState &next, const ProductEducationProgress &progress);
    void persist();

    std::shared_ptr<profile::ProfileNetworkService> _profile;
    ProductEducationStore _store;
    core::ProductEducationState _state;
    ProductEducationProgress _progress;
    // The storage key of the user whose progress is held.
    QString _key;
    core::Future<core::Done> _reconciled = core::Future<core::Done>::ready({});
    core::QentLogger _logger;
};

} // namespace osvara::journey
