/*
 * Runs one user's tutorial course: it merges the stored progress with the server's, moves lessons
 * and a folder tip through their states, and reports steps to the server. load() has to come
 * first, because the lesson and tip calls do nothing until it has set the user's key. A step that
 * changes the progress goes through setState(), is written with persist() and then sent with
 * sync(), whose reply is merged back in. Asynchronous work carries a Scope of key and generation,
 * and owns() drops replies that belong to an earlier user or course.
 */
#include "feature/journey/product_education_controller.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::journey {

using core::EducationLesson;
using core::EducationPhase;

namespace {

const QString folderDragTip = u"folder_drag"_s;

// The reply's payload: its "data" object, else the whole reply; none for a failed reply.
std::optional<QJsonObject> payloadOf(const profile::ProfileResult &result)
{
    // The order of the tests matters: value() is read only after hasValue(), and the reply it
    // holds is tested before it is followed.
    if (!result.hasValue() || !result.value() || !result.value()->isSuccess())
        return std::nullopt;
    const core::ServerResponse &response = *result.value();
    if (response.data().isObject())
        return response.data().toObject();
    return response.json();
}

// Blank text counts as none, but a text that is kept is passed on untrimmed. sync() uses this to
// leave out the lesson or tip id that a step does not have.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

ProductEducationServer ProductEducationServer::over(std::shared_ptr<profile::ProfileNetworkService> profile)
{
    // Both functions hold their own share of the service, so it lives at least as long as they do.
    return {[profile] { return profile->getProductEducation(); },
            [profile](const QString &action, const std::optional<QString> &lessonId,
                      const std::optional<QString> &tipId) {
                return profile->updateProductEducation(action, lessonId, tipId);
            }};
}

ProductEducationController::ProductEducationController(
    std::shared_ptr<profile::ProfileNetworkService> profile, ProductEducationStore store, QObject *parent)
    : ProductEducationController(ProductEducationServer::over(std::move(profile)), std::move(store), {},
                                 parent)
{}

ProductEducationController::ProductEducationController(ProductEducationServer server,
                                                       ProductEducationStore store,
                                                       FirebaseProductEducationAnalytics analytics,
                                                       QObject *parent)
    : core::ProductEducation(parent), _server(std::move(server)), _store(std::move(store)),
      _analytics(analytics), _logger(core::QentLogger::load(u"ProductEducationController"_s))
{}

// The phase of a course while no lesson is running. A disabled course is idle whatever its status,
// and "not_started" is offered only to a user without conversations. "in_progress" falls through
// to idle, where the course waits for a contextual lesson.
EducationPhase ProductEducationController::restingPhase(bool enabled,
                                                        const ProductEducationProgress &progress,
                                                        bool hasConversations)
{
    if (!enabled)
        return EducationPhase::idle;
    if (progress.status == u"completed"_s)
        return EducationPhase::completed;
    if (progress.status == u"skipped"_s)
        return EducationPhase::skipped;
    if (progress.status == u"not_started"_s)
        return hasConversations ? EducationPhase::idle : EducationPhase::offered;
    return EducationPhase::idle;
}

// The one place that assigns _state and _progress, so both are in step before changed() goes out.
// An equal pair emits nothing, so callers may pass values that did not change. Directly connected
// slots run before the caller goes on to persist() or sync().
void ProductEducationController::setState(const core::ProductEducationState &next,
                                          const ProductEducationProgress &progress)
{
    if (next == _state && progress == _progress)
        return;
    _state = next;
    _progress = progress;
    emit changed();
}

void ProductEducationController::persist()
{
    // Written under the key the course was loaded for, not under _store.key(), which may already
    // name another user.
    _store.write(_key, _progress);
}

void ProductEducationController::log(const QString &name, QJsonObject parameters) const
{
    parameters.insert(u"version"_s, 1);
    _analytics.log(name, parameters);
}

void ProductEducationController::resetScope()
{
    // A new generation makes replies still under way fail owns(), even if the same user comes back
    // and the key matches again. The key is emptied before setState() emits changed(), so a slot
    // that calls back in finds the course closed.
    ++_generation;
    _key.clear();
    _reconciled = core::Future<core::Done>::ready({});
    setState(core::ProductEducationState(), ProductEducationProgress());
}

void ProductEducationController::invalidateUserScope()
{
    resetScope();
}

// More than a query: when the store's key has moved to another user, it resets the course and may
// emit changed(). Callers test it before they act on the state.
bool ProductEducationController::inScope()
{
    if (_key.isEmpty())
        return false;
    if (_store.key() != _key) {
        // Another user signed in without a logout: the previous one's course ends here.
        resetScope();
        return false;
    }
    return true;
}

bool ProductEducationController::owns(const Scope &scope)
{
    // The key alone is not enough. If a user's load ran at generation 1, a logout makes it 2 and
    // the next load 3; the key is the same again, but 1 is not 3, so the first load's reply is
    // dropped.
    if (scope.generation != _generation || scope.key != _key)
        return false;
    return inScope();
}

// Works in two stages: the stored record is shown at once, then the server's reply is merged in,
// written back and followed by the steps the server lacks.
core::Future<core::Done> ProductEducationController::load(bool hasConversations)
{
    const QString key = _store.key();
    // A second load for the same user skips the reset and keeps the generation, so a reply to the
    // first one is still accepted.
    if (key != _key) {
        // Another user (or the first): nothing of a previous one's course carries over.
        resetScope();
        _key = key;
    }
    const Scope scope{_key, _generation};
    core::ProductEducationState loading = _state;
    loading.phase = EducationPhase::loading;
    ProductEducationProgress held = _progress;
    // With a stored record the phase settles before the server answers, so a failed fetch leaves
    // the course usable. It is taken as enabled because the server's answer is not known yet.
    // Without a record the phase stays at loading for now.
    if (const auto stored = _store.read(_key)) {
        held = *stored;
        loading.phase = restingPhase(true, held, hasConversations);
    }
    setState(loading, held);

    QPointer<ProductEducationController> self(this);
    return _server.fetch().then(this, [self, scope, hasConversations](const profile::ProfileResult &r) {
        if (!self || !self->owns(scope))
            return; // the user it was fetched for is gone
        const auto payload = payloadOf(r);
        if (!r.hasValue())
            self->_logger.warning(u"Product education could not be loaded: "_s + r.error().message);
        if (!payload) {
            // Nothing usable: the stored record (if any) stands until the next load.
            if (r.hasValue() && self->_state.phase == EducationPhase::loading) {
                core::ProductEducationState next = self->_state;
                next.phase = EducationPhase::idle;
                self->setState(next, self->_progress);
            }
            return;
        }
        const QJsonValue progressJson = payload->value(u"progress"_s);
        // A missing progress, or one that is no object, counts as a default record and the load
        // goes on. An object that does not read ends the load and leaves what is held as it was.
        const auto server = progressJson.isObject()
                                ? ProductEducationProgress::fromJson(progressJson.toObject())
                                : std::optional(ProductEducationProgress());
        if (!server) {
            self->_logger.warning(u"Product education's progress does not read"_s);
            return;
        }
        const QJsonValue enabled = payload->value(u"enabled"_s);
        core::ProductEducationState next = self->_state;
        // An explicit false alone disables the course; a missing value or another kind leaves it
        // enabled.
        next.enabled = !(enabled.isBool() && !enabled.toBool());
        // Merges with the progress as it is now, not as it was when the fetch began, so steps
        // taken in between are part of the result.
        const ProductEducationProgress merged = ProductEducationProgress::merge(self->_progress, *server);
        next.phase = restingPhase(next.enabled, merged, hasConversations);
        // The phase was just worked out from the record, so a lesson or tip that was still showing
        // ends here.
        next.activeLesson = EducationLesson::none;
        next.discoveryTipActive = false;
        next.discoveryTipSuspended = false;
        self->setState(next, merged);
        self->persist();
        // Compares the merged record with the server's own one, so what goes out are the steps the
        // server does not have yet.
        self->_reconciled = self->syncAll(merged.stepsMissingFrom(*server), scope);
        if (self->_state.enabled && self->_state.phase == EducationPhase::offered)
            self->_analytics.log(u"tutorial_offer_shown"_s);
    });
}

// The result is ready at once and tells whether the lesson started, not whether the server has
// heard of it.
core::Future<bool> ProductEducationController::startFirstUseLessonIfEligible()
{
    if (!inScope() || !_state.enabled || _state.phase != EducationPhase::offered)
        return core::Future<bool>::ready(false);
    startLesson(EducationLesson::atMiniApps, u"first_empty_chat"_s);
    return core::Future<bool>::ready(true);
}

void ProductEducationController::maybeStartContextualLesson(EducationLesson lesson, const QString &source)
{
    // "in_progress" is required, so a contextual lesson cannot begin the course; that is left to
    // startFirstUseLessonIfEligible(). An active or suspended tip blocks a lesson as well, which
    // keeps the two from showing together.
    if (!inScope() || lesson == EducationLesson::none || !_state.enabled ||
        _state.activeLesson != EducationLesson::none || _state.discoveryTipActive ||
        _state.discoveryTipSuspended || _progress.status != u"in_progress"_s ||
        _progress.isComplete(lesson) || _progress.isDismissed(lesson))
        return;
    startLesson(lesson, source);
}

void ProductEducationController::startLesson(EducationLesson lesson, const QString &source)
{
    // Read before setState() replaces _progress, since it is needed again below. A later lesson
    // leaves the progress as it is, so just the first one has something to write and send.
    const bool first = _progress.status == u"not_started"_s;
    ProductEducationProgress progress = _progress;
    if (first)
        progress.status = u"in_progress"_s;
    core::ProductEducationState next = _state;
    next.phase = EducationPhase::running;
    next.activeLesson = lesson;
    next.discoveryTipActive = false;
    next.discoveryTipSuspended = false;
    next.pickerOpened = false;
    next.quickActionsOpened = false;
    setState(next, progress);
    log(u"tutorial_lesson_started"_s,
        {{u"lesson_id"_s, core::educationLessonId(lesson)}, {u"source"_s, source}});
    if (first) {
        persist();
        log(u"tutorial_begin"_s);
        (void)sync({u"start"_s, {}, {}});
    }
}

void ProductEducationController::completeLesson(EducationLesson lesson)
{
    const QString id = core::educationLessonId(lesson);
    ProductEducationProgress progress = _progress;
    if (!progress.completedLessonIds.contains(id))
        progress.completedLessonIds.append(id);
    // Asked of the copy that already holds this lesson, so finishing the last open lesson turns
    // the course to completed in the same step.
    const bool all = progress.allComplete();
    progress.status = all ? u"completed"_s : u"in_progress"_s;
    progress.lastLessonId = id;
    core::ProductEducationState next = _state;
    next.phase = all ? EducationPhase::completed : EducationPhase::idle;
    next.activeLesson = EducationLesson::none;
    next.discoveryTipActive = false;
    next.discoveryTipSuspended = false;
    next.pickerOpened = false;
    next.quickActionsOpened = false;
    setState(next, progress);
    persist();
    log(u"tutorial_lesson_completed"_s, {{u"lesson_id"_s, id}});
    // Taken before sending, so that the continuation can tell whether the course is still the same
    // one.
    const Scope scope{_key, _generation};
    QPointer<ProductEducationController> self(this);
    // The closing "complete" step waits until the lesson's own step has finished, so the two go
    // out in order. The result is ignored: a failed lesson step does not hold the closing one
    // back.
    sync({u"complete_lesson"_s, id, {}}).onFinished(this, [self, all, scope](bool) {
        if (!self || !all || !self->owns(scope))
            return;
        self->log(u"tutorial_complete"_s);
        (void)self->sync({u"complete"_s, {}, {}});
    });
}

void ProductEducationController::composerFocused()
{
    // Before the course has begun, or after it has ended, focusing the composer records nothing.
    if (!inScope() || _progress.status != u"in_progress"_s ||
        _progress.isComplete(EducationLesson::chatBasics))
        return;
    // Observed rather than taught: the phase and a running lesson stay.
    const QString id = core::educationLessonId(EducationLesson::chatBasics);
    ProductEducationProgress progress = _progress;
    progress.completedLessonIds.append(id);
    progress.status = u"in_progress"_s;
    progress.lastLessonId = id;
    // Passes _state unchanged, so a lesson that is running is not disturbed.
    setState(_state, progress);
    persist();
    log(u"tutorial_lesson_completed"_s, {{u"lesson_id"_s, id}, {u"outcome"_s, u"observed"_s}});
    (void)sync({u"complete_lesson"_s, id, {}});
}

// Held in memory only: the flag is not written or sent, and the start or end of a lesson clears
// it.
void ProductEducationController::miniAppPickerOpened()
{
    if (!inScope() || _state.activeLesson != EducationLesson::atMiniApps || _state.pickerOpened)
        return;
    core::ProductEducationState next = _state;
    next.pickerOpened = true;
    setState(next, _progress);
}

void ProductEducationController::miniAppSelected()
{
    // Completes the lesson whether or not the picker was reported as opened before.
    if (inScope() && _state.activeLesson == EducationLesson::atMiniApps)
        completeLesson(EducationLesson::atMiniApps);
}

void ProductEducationController::quickActionsOpened()
{
    if (!inScope() || _state.activeLesson != EducationLesson::scheduledTasks)
        return;
    core::ProductEducationState next = _state;
    next.quickActionsOpened = true;
    setState(next, _progress);
}

// Takes back the flag but not the lesson, which goes on until scheduledTasksOpened() or
// closeLesson().
void ProductEducationController::quickActionsClosed()
{
    if (!inScope() || _state.activeLesson != EducationLesson::scheduledTasks)
        return;
    core::ProductEducationState next = _state;
    next.quickActionsOpened = false;
    setState(next, _progress);
}

void ProductEducationController::scheduledTasksOpened()
{
    if (inScope() && _state.activeLesson == EducationLesson::scheduledTasks)
        completeLesson(EducationLesson::scheduledTasks);
}

void ProductEducationController::closeLesson()
{
    const EducationLesson lesson = _state.activeLesson;
    if (!inScope() || lesson == EducationLesson::none)
        return;
    const QString id = core::educationLessonId(lesson);
    ProductEducationProgress progress = _progress;
    // The recorded id is what keeps maybeStartContextualLesson() from starting this lesson again.
    // The course's status stays as it is, so other lessons can still follow.
    if (!progress.dismissedLessonIds.contains(id))
        progress.dismissedLessonIds.append(id);
    core::ProductEducationState next = _state;
    next.phase = EducationPhase::idle;
    next.activeLesson = EducationLesson::none;
    next.pickerOpened = false;
    next.quickActionsOpened = false;
    setState(next, progress);
    persist();
    log(u"tutorial_lesson_dismissed"_s, {{u"lesson_id"_s, id}, {u"outcome"_s, u"dismissed"_s}});
    (void)sync({u"dismiss_lesson"_s, id, {}});
}

// Showing the tip is not written down, just its acknowledgement is. A tip that was shown but not
// acknowledged can therefore appear again after the next load().
void ProductEducationController::maybeStartDiscoveryTip()
{
    if (!inScope() || !_state.enabled || _state.activeLesson != EducationLesson::none ||
        _state.discoveryTipActive || _state.discoveryTipSuspended || _progress.status != u"in_progress"_s ||
        _progress.acknowledgedTipIds.contains(folderDragTip))
        return;
    core::ProductEducationState next = _state;
    next.discoveryTipActive = true;
    setState(next, _progress);
    log(u"contextual_tip_shown"_s, {{u"tip_id"_s, folderDragTip}, {u"source"_s, u"first_folder"_s}});
}

void ProductEducationController::suspendDiscoveryTip()
{
    if (!inScope() || !_state.discoveryTipActive)
        return;
    core::ProductEducationState next = _state;
    next.discoveryTipActive = false;
    // Suspended is more than off: the flag still blocks contextual lessons and a fresh start of
    // the tip, until it is resumed or acknowledged or a load clears it.
    next.discoveryTipSuspended = true;
    setState(next, _progress);
}

void ProductEducationController::resumeDiscoveryTip()
{
    // The conditions are tested again because a merged reply may have changed the status or
    // acknowledged the tip while it was suspended.
    if (!inScope() || !_state.enabled || _state.activeLesson != EducationLesson::none ||
        !_state.discoveryTipSuspended || _progress.status != u"in_progress"_s ||
        _progress.acknowledgedTipIds.contains(folderDragTip))
        return;
    core::ProductEducationState next = _state;
    next.discoveryTipActive = true;
    next.discoveryTipSuspended = false;
    setState(next, _progress);
}

core::Future<core::Done> ProductEducationController::acknowledgeDiscoveryTip(const QString &outcome)
{
    if (!inScope())
        return core::Future<core::Done>::ready({});
    core::ProductEducationState next = _state;
    next.discoveryTipActive = false;
    next.discoveryTipSuspended = false;
    // The tip may already be acknowledged through a merged server record. It is then just hidden,
    // with nothing written, logged or sent a second time.
    if (_progress.acknowledgedTipIds.contains(folderDragTip)) {
        setState(next, _progress);
        return core::Future<core::Done>::ready({});
    }
    ProductEducationProgress progress = _progress;
    progress.acknowledgedTipIds.append(folderDragTip);
    setState(next, progress);
    persist();
    // An outcome other than "completed" is logged as a dismissal, with its own text kept in the
    // parameters.
    log(outcome == u"completed"_s ? u"contextual_tip_completed"_s : u"contextual_tip_dismissed"_s,
        {{u"tip_id"_s, folderDragTip}, {u"outcome"_s, outcome}});
    // The send's result is dropped, so the future also finishes after a failed step; the local
    // record stands either way.
    return sync({u"acknowledge_tip"_s, {}, folderDragTip}).then(nullptr, [](bool) { return core::Done{}; });
}

void ProductEducationController::dismissActiveDiscoveryTip()
{
    // Covers a suspended tip too, so that resumeDiscoveryTip() cannot bring it back later.
    if (inScope() && (_state.discoveryTipActive || _state.discoveryTipSuspended))
        (void)acknowledgeDiscoveryTip(u"dismissed"_s);
}

core::Future<bool> ProductEducationController::sync(const ProductEducationStep &step)
{
    QPointer<ProductEducationController> self(this);
    // Copied because step is a reference that may be gone when the reply comes; syncAll(), for
    // one, passes a local.
    const QString action = step.action;
    const Scope scope{_key, _generation};
    return _server.update(action, nonEmpty(step.lessonId), nonEmpty(step.tipId))
        .then(this, [self, action, scope](const profile::ProfileResult &r) {
            if (!self || !self->owns(scope))
                return false; // the user it was sent for is gone: nothing of it is kept
            if (!r.hasValue()) {
                self->_logger.warning(u"Product education step "_s + action + u" failed: "_s +
                                      r.error().message);
                return false;
            }
            const auto payload = payloadOf(r);
            // A reply without a progress object leaves nothing to merge and still returns true, so
            // true means that an answer came, and syncAll() goes on with its next step.
            if (!payload || !payload->value(u"progress"_s).isObject())
                return true;
            const auto server = ProductEducationProgress::fromJson(payload->value(u"progress"_s).toObject());
            if (!server) {
                self->_logger.warning(u"Product education step "_s + action +
                                      u": the progress does not read"_s);
                return false;
            }
            // Merged into the current progress, so steps taken while this one was under way take
            // part. The state goes through unchanged: a reply here can alter the status but not
            // the phase or a running lesson.
            self->setState(self->_state, ProductEducationProgress::merge(self->_progress, *server));
            self->persist();
            return true;
        });
}

// Sends the steps one at a time in list order, each after the reply to the one before. If the
// second of three fails, the third is not sent; a later load() compares with the server again and
// finds what is still lacking. The returned future does not tell whether the chain was cut short.
core::Future<core::Done> ProductEducationController::syncAll(QList<ProductEducationStep> steps, Scope scope)
{
    if (steps.isEmpty() || !owns(scope))
        return core::Future<core::Done>::ready({});
    const ProductEducationStep first = steps.takeFirst();
    QPointer<ProductEducationController> self(this);
    return sync(first).then(this, [self, steps, scope](bool sent) {
        if (!self || !sent)
            return core::Future<core::Done>::ready({});
        return self->syncAll(steps, scope);
    });
}

} // namespace osvara::journey
