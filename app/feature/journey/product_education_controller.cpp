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
    if (!result.hasValue() || !result.value() || !result.value()->isSuccess())
        return std::nullopt;
    const core::ServerResponse &response = *result.value();
    if (response.data().isObject())
        return response.data().toObject();
    return response.json();
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

ProductEducationController::ProductEducationController(
    std::shared_ptr<profile::ProfileNetworkService> profile, ProductEducationStore store, QObject *parent)
    : core::ProductEducation(parent), _profile(std::move(profile)), _store(std::move(store)),
      _key(_store.key()), _logger(core::QentLogger::load(u"ProductEducationController"_s))
{}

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
    _store.write(_key, _progress);
}

core::Future<core::Done> ProductEducationController::load(bool hasConversations)
{
    core::ProductEducationState loading = _state;
    loading.phase = EducationPhase::loading;
    ProductEducationProgress held = _progress;
    const QString key = _store.key();
    if (key != _key) {
        // Another user signed in: nothing of the previous one's course carries over.
        _key = key;
        held = ProductEducationProgress();
        loading = core::ProductEducationState();
        loading.phase = EducationPhase::loading;
    }
    if (const auto stored = _store.read(_key)) {
        held = *stored;
        loading.phase = restingPhase(true, held, hasConversations);
    }
    setState(loading, held);

    QPointer<ProductEducationController> self(this);
    return _profile->getProductEducation().then(
        this, [self, hasConversations](const profile::ProfileResult &r) {
            if (!self)
                return;
            const auto payload = payloadOf(r);
            const auto server =
                payload ? (payload->value(u"progress"_s).isObject()
                               ? ProductEducationProgress::fromJson(payload->value(u"progress"_s).toObject())
                               : std::optional(ProductEducationProgress()))
                        : std::nullopt;
            if (!server) {
                // Nothing usable: the stored record (if any) stands until the next load.
                if (!r.hasValue())
                    self->_logger.warning(u"Product education could not be loaded: "_s + r.error().message);
                else if (payload)
                    self->_logger.warning(u"Product education's progress does not read"_s);
                core::ProductEducationState next = self->_state;
                if (next.phase == EducationPhase::loading)
                    next.phase = EducationPhase::idle;
                self->setState(next, self->_progress);
                return;
            }
            const QJsonValue enabled = payload->value(u"enabled"_s);
            core::ProductEducationState next = self->_state;
            next.enabled = !(enabled.isBool() && !enabled.toBool());
            const ProductEducationProgress merged = ProductEducationProgress::merge(self->_progress, *server);
            next.phase = restingPhase(next.enabled, merged, hasConversations);
            next.activeLesson = EducationLesson::none;
            next.discoveryTipActive = false;
            next.discoveryTipSuspended = false;
            self->setState(next, merged);
            self->persist();
            self->_reconciled = self->syncAll(merged.stepsMissingFrom(*server));
        });
}

core::Future<bool> ProductEducationController::startFirstUseLessonIfEligible()
{
    if (!_state.enabled || _state.phase != EducationPhase::offered)
        return core::Future<bool>::ready(false);
    startLesson(EducationLesson::atMiniApps);
    return core::Future<bool>::ready(true);
}

void ProductEducationController::maybeStartContextualLesson(EducationLesson lesson, const QString &source)
{
    Q_UNUSED(source)
    if (lesson == EducationLesson::none || !_state.enabled || _state.activeLesson != EducationLesson::none ||
        _state.discoveryTipActive || _state.discoveryTipSuspended || _progress.status != u"in_progress"_s ||
        _progress.isComplete(lesson) || _progress.isDismissed(lesson))
        return;
    startLesson(lesson);
}

void ProductEducationController::startLesson(EducationLesson lesson)
{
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
    if (first) {
        persist();
        (void)sync({u"start"_s, {}, {}});
    }
}

void ProductEducationController::completeLesson(EducationLesson lesson)
{
    const QString id = core::educationLessonId(lesson);
    ProductEducationProgress progress = _progress;
    if (!progress.completedLessonIds.contains(id))
        progress.completedLessonIds.append(id);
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
    QPointer<ProductEducationController> self(this);
    sync({u"complete_lesson"_s, id, {}}).onFinished(this, [self, all](bool) {
        if (self && all)
            (void)self->sync({u"complete"_s, {}, {}});
    });
}

void ProductEducationController::composerFocused()
{
    if (_state.activeLesson == EducationLesson::chatBasics) {
        completeLesson(EducationLesson::chatBasics);
        return;
    }
    if (_progress.status != u"in_progress"_s || _progress.isComplete(EducationLesson::chatBasics))
        return;
    // Observed rather than taught: the phase and a running lesson stay.
    const QString id = core::educationLessonId(EducationLesson::chatBasics);
    ProductEducationProgress progress = _progress;
    progress.completedLessonIds.append(id);
    progress.status = u"in_progress"_s;
    progress.lastLessonId = id;
    setState(_state, progress);
    persist();
    (void)sync({u"complete_lesson"_s, id, {}});
}

void ProductEducationController::miniAppPickerOpened()
{
    if (_state.activeLesson != EducationLesson::atMiniApps || _state.pickerOpened)
        return;
    core::ProductEducationState next = _state;
    next.pickerOpened = true;
    setState(next, _progress);
}

void ProductEducationController::miniAppSelected()
{
    if (_state.activeLesson == EducationLesson::atMiniApps)
        completeLesson(EducationLesson::atMiniApps);
}

void ProductEducationController::quickActionsOpened()
{
    if (_state.activeLesson != EducationLesson::scheduledTasks)
        return;
    core::ProductEducationState next = _state;
    next.quickActionsOpened = true;
    setState(next, _progress);
}

void ProductEducationController::quickActionsClosed()
{
    if (_state.activeLesson != EducationLesson::scheduledTasks)
        return;
    core::ProductEducationState next = _state;
    next.quickActionsOpened = false;
    setState(next, _progress);
}

void ProductEducationController::scheduledTasksOpened()
{
    if (_state.activeLesson == EducationLesson::scheduledTasks)
        completeLesson(EducationLesson::scheduledTasks);
}

void ProductEducationController::closeLesson()
{
    const EducationLesson lesson = _state.activeLesson;
    if (lesson == EducationLesson::none)
        return;
    const QString id = core::educationLessonId(lesson);
    ProductEducationProgress progress = _progress;
    if (!progress.dismissedLessonIds.contains(id))
        progress.dismissedLessonIds.append(id);
    core::ProductEducationState next = _state;
    next.phase = EducationPhase::idle;
    next.activeLesson = EducationLesson::none;
    next.pickerOpened = false;
    next.quickActionsOpened = false;
    setState(next, progress);
    persist();
    (void)sync({u"dismiss_lesson"_s, id, {}});
}

void ProductEducationController::maybeStartDiscoveryTip()
{
    if (!_state.enabled || _state.activeLesson != EducationLesson::none || _state.discoveryTipActive ||
        _state.discoveryTipSuspended || _progress.status != u"in_progress"_s ||
        _progress.acknowledgedTipIds.contains(folderDragTip))
        return;
    core::ProductEducationState next = _state;
    next.discoveryTipActive = true;
    setState(next, _progress);
}

void ProductEducationController::suspendDiscoveryTip()
{
    if (!_state.discoveryTipActive)
        return;
    core::ProductEducationState next = _state;
    next.discoveryTipActive = false;
    next.discoveryTipSuspended = true;
    setState(next, _progress);
}

void ProductEducationController::resumeDiscoveryTip()
{
    if (!_state.enabled || _state.activeLesson != EducationLesson::none || !_state.discoveryTipSuspended ||
        _progress.status != u"in_progress"_s || _progress.acknowledgedTipIds.contains(folderDragTip))
        return;
    core::ProductEducationState next = _state;
    next.discoveryTipActive = true;
    next.discoveryTipSuspended = false;
    setState(next, _progress);
}

core::Future<core::Done> ProductEducationController::acknowledgeDiscoveryTip(const QString &outcome)
{
    Q_UNUSED(outcome)
    core::ProductEducationState next = _state;
    next.discoveryTipActive = false;
    next.discoveryTipSuspended = false;
    if (_progress.acknowledgedTipIds.contains(folderDragTip)) {
        setState(next, _progress);
        return core::Future<core::Done>::ready({});
    }
    ProductEducationProgress progress = _progress;
    progress.acknowledgedTipIds.append(folderDragTip);
    setState(next, progress);
    persist();
    return sync({u"acknowledge_tip"_s, {}, folderDragTip}).then(nullptr, [](bool) { return core::Done{}; });
}

void ProductEducationController::dismissActiveDiscoveryTip()
{
    if (_state.discoveryTipActive || _state.discoveryTipSuspended)
        (void)acknowledgeDiscoveryTip(u"dismissed"_s);
}

core::Future<bool> ProductEducationController::sync(const ProductEducationStep &step)
{
    QPointer<ProductEducationController> self(this);
    const QString action = step.action;
    return _profile->updateProductEducation(action, nonEmpty(step.lessonId), nonEmpty(step.tipId))
        .then(this, [self, action](const profile::ProfileResult &r) {
            if (!self)
                return false;
            if (!r.hasValue()) {
                self->_logger.warning(u"Product education step "_s + action + u" failed: "_s +
                                      r.error().message);
                return false;
            }
            const auto payload = payloadOf(r);
            if (!payload || !payload->value(u"progress"_s).isObject())
                return true;
            const auto server = ProductEducationProgress::fromJson(payload->value(u"progress"_s).toObject());
            if (!server) {
                self->_logger.warning(u"Product education step "_s + action +
                                      u": the progress does not read"_s);
                return false;
            }
            self->setState(self->_state, ProductEducationProgress::merge(self->_progress, *server));
            self->persist();
            return true;
        });
}

core::Future<core::Done> ProductEducationController::syncAll(QList<ProductEducationStep> steps)
{
    if (steps.isEmpty())
        return core::Future<core::Done>::ready({});
    const ProductEducationStep first = steps.takeFirst();
    QPointer<ProductEducationController> self(this);
    return sync(first).then(this, [self, steps](bool sent) {
        if (!self || !sent)
            return core::Future<core::Done>::ready({});
        return self->syncAll(steps);
    });
}

} // namespace osvara::journey
