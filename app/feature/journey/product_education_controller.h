#pragma once
// ProductEducationController: the application's lessons over "/users/product-education". It keeps
// the user's progress in key-value storage as well, merges the stored record with the server's at
// load and sends the server the steps it missed, starts, completes and closes lessons as the chat
// page and the composer report their steps, and sends each step to the server; a reply's progress
// is merged into the one held when it arrives, so replies in any order agree. It also runs the one
// discovery tip (dragging chats into folders), and logs each step to the platform's analytics.
// Everything it holds belongs to the user it was loaded for: a logout or another user's sign-in
// puts it back at rest, and a reply to a request made for a user no longer signed in is dropped.
// One for the application; UI thread only.
#include "core/education/product_education.h"
#include "feature/journey/firebase_product_education_analytics.h"
#include "feature/journey/product_education_progress.h"
#include "feature/journey/product_education_store.h"
#include "feature/profile/model/profile_network_service.h"

#include <functional>
#include <memory>

namespace osvara::journey {

// The two calls of "/users/product-education" the lessons make.
struct ProductEducationServer {
    std::function<core::Future<profile::ProfileResult>()> fetch;
    std::function<core::Future<profile::ProfileResult>(
        const QString &action, const std::optional<QString> &lessonId, const std::optional<QString> &tipId)>
        update;
    // The profile REST client's calls.
    static ProductEducationServer over(std::shared_ptr<profile::ProfileNetworkService> profile);
};

class ProductEducationController final : public core::ProductEducation {
    Q_OBJECT
public:
    ProductEducationController(std::shared_ptr<profile::ProfileNetworkService> profile,
                               ProductEducationStore store, QObject *parent = nullptr);
    ProductEducationController(ProductEducationServer server, ProductEducationStore store,
                               FirebaseProductEducationAnalytics analytics = {}, QObject *parent = nullptr);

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
    void maybeStartDiscoveryTip() override;
    void suspendDiscoveryTip() override;
    void resumeDiscoveryTip() override;
    core::Future<core::Done> acknowledgeDiscoveryTip(const QString &outcome) override;

    // The signed-in user is gone: back to the state at rest with the default record, nothing of
    // that user's requests lands any more, and the triggers wait for the next user's load.
    void invalidateUserScope();

    // The phase at rest: idle when off; completed, skipped; offered for a new user without
    // conversations; idle otherwise.
    static core::EducationPhase restingPhase(bool enabled, const ProductEducationProgress &progress,
                                             bool hasConversations);

private:
    // The user a request was made for: its storage key and the count of resets at that time.
    struct Scope {
        QString key;
        quint64 generation = 0;
    };
    // The triggers act only on a loaded user who is still signed in; a change of user found
    // here resets the controller first.
    bool inScope();
    // The request's user is the one held and still signed in.
    bool owns(const Scope &scope);
    void resetScope();

    void startLesson(core::EducationLesson lesson, const QString &source);
    void completeLesson(core::EducationLesson lesson);
    // Sends one step; a successful reply's progress is merged into the one held then and stored.
    // Gives false when the step failed (no answer, or a progress that does not read) or its user
    // left meanwhile.
    core::Future<bool> sync(const ProductEducationStep &step);
    // Sends the steps one after another; a failure or a change of user stops the rest.
    core::Future<core::Done> syncAll(QList<ProductEducationStep> steps, Scope scope);
    void setState(const core::ProductEducationState &next, const ProductEducationProgress &progress);
    void persist();
    // Logs the event with the format version added to its parameters.
    void log(const QString &name, QJsonObject parameters = {}) const;

    ProductEducationServer _server;
    ProductEducationStore _store;
    FirebaseProductEducationAnalytics _analytics;
    core::ProductEducationState _state;
    ProductEducationProgress _progress;
    // The storage key of the user whose progress is held; empty before the first load and after
    // a reset.
    QString _key;
    quint64 _generation = 0;
    core::Future<core::Done> _reconciled = core::Future<core::Done>::ready({});
    core::QentLogger _logger;
};

} // namespace osvara::journey
