/*
 * Holds one user's journey state and guards every request with a validity check, made before
 * sending and, where a reply would change state or be handed on, again when it arrives. A refresh
 * runs through load and fetch, which publish through setState; a change ends in a new refresh. A
 * generation counter, raised on clearing and disposal, makes late refresh replies fall away.
 * Running refreshes and claims are kept as futures so that concurrent callers join them.
 */
#include "feature/journey/journey_controller.h"

#include "core/platform/app_lifecycle.h"
#include "feature/journey/journey_keys.h"

using namespace Qt::StringLiterals;

namespace osvara::journey {

namespace {

// Has the cancel kind, so the end of a session can be told from a failed request.
core::HttpError sessionEnded()
{
    core::HttpError e;
    e.kind = core::HttpErrorKind::cancel;
    e.message = keys::sessionEnded.toString();
    return e;
}

} // namespace

JourneyController::JourneyController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{
    // A blank id counts as nobody signed in, which also drops the cache; this must come before the
    // cached summary is read below.
    if (_services.userId) {
        const QString id = _services.userId->trimmed();
        _services.userId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    }
    if (!_services.userId)
        _services.cache.reset();
    if (_services.cache)
        _state.snapshot = _services.cache->read();
    if (_services.lifecycle)
        connect(_services.lifecycle, &core::AppLifecycle::resumed, this, [this] { load(); });
}

JourneyController::~JourneyController()
{
    dispose();
}

bool JourneyController::isValid() const
{
    // Without an isCurrentUser function the user counts as current. The repository pointer is
    // tested too, so callers must check this before using repository(), which dereferences it.
    return !_disposed && !_cleared && _services.userId && _services.repository &&
           (!_services.isCurrentUser || _services.isCurrentUser(*_services.userId));
}

void JourneyController::setState(JourneyState next)
{
    // An unchanged state emits nothing, so listeners are not woken by a refresh that brings the
    // same values.
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

core::Future<core::Done> JourneyController::load()
{
    if (!isValid())
        return core::Future<core::Done>::ready(core::Done{});
    if (_load)
        return *_load;
    core::Promise<core::Done> done;
    // Stored before fetch() runs, because fetch() can emit stateChanged at once and a listener
    // that calls load() must join this refresh instead of starting another.
    _load = done.future();
    fetch().onFinished(this, [this, done](const core::Done &) {
        // Emptied before resolving, so a continuation that calls load() starts a new request and
        // does not get this finished one.
        _load.reset();
        done.resolve(core::Done{});
    });
    // The fetch may already have ended; the slot is emptied in its (queued) continuation either way.
    return done.future();
}

core::Future<core::Done> JourneyController::fetch()
{
    const int generation = _generation;
    // The last summary stays visible while the refresh runs; only an earlier error is removed.
    setState(JourneyState{_state.snapshot, std::nullopt});
    return repository().request("GET", QString()).then(this, [this, generation](const JourneyReply &reply) {
        // The user may have changed or logged out while the request ran; such a reply must touch
        // neither the state nor the cache.
        if (!isValid() || generation != _generation)
            return;
        std::optional<JourneySnapshot> next;
        if (reply)
            next = JourneySnapshot::fromJson(*reply);
        if (!next) {
            setState(JourneyState{_state.snapshot, keys::refreshFailed.toString()});
            return;
        }
        // Reached only when the reply parsed as a summary, so reply holds a value here. The cache
        // gets the backend's object, not the parsed form, and a failed refresh leaves the older
        // copy in place.
        setState(JourneyState{next, std::nullopt});
        if (_services.cache)
            _services.cache->write(*reply);
    });
}

void JourneyController::event(const QString &name, const std::optional<QString> &conversationId)
{
    if (!isValid() || !_state.snapshot || !_state.snapshot->enabled)
        return;
    QJsonObject body{{u"event"_s, name}};
    if (conversationId)
        body.insert(u"conversationId"_s, *conversationId);
    repository().request("POST", keys::events.toString(), body);
}

core::Future<std::optional<JourneyMilestone>> JourneyController::claimMilestone()
{
    using Result = std::optional<JourneyMilestone>;
    if (!isValid())
        return core::Future<Result>::ready(std::nullopt);
    if (_claim)
        return *_claim;
    core::Promise<Result> done;
    _claim = done.future();
    repository()
        .request("POST", keys::claim.toString())
        .onFinished(this, [this, done](const JourneyReply &reply) {
            _claim.reset();
            Result milestone;
            // A claim that ends after the session does resolves to none, so one user's milestone
            // is not handed on under another.
            if (isValid() && reply) {
                const QJsonValue m = reply->value(u"milestone"_s);
                if (m.isObject())
                    milestone = JourneyMilestone::fromJson(m.toObject());
            }
            done.resolve(milestone);
        });
    return done.future();
}

core::Future<core::Done> JourneyController::acknowledgeMilestone(const JourneyMilestone &milestone)
{
    if (!isValid())
        return core::Future<core::Done>::ready(core::Done{});
    const auto path =
        JourneyRepository::path({keys::milestones.mid(1).toString(), milestone.id, keys::ack.toString()});
    return repository()
        .request("POST", path, QJsonObject{{u"token"_s, milestone.token}})
        .then(nullptr, [](const JourneyReply &) { return core::Done{}; });
}

core::Future<JourneyReply> JourneyController::change(const QByteArray &method,
                                                     const std::optional<QString> &path,
                                                     const std::optional<QJsonValue> &body)
{
    if (!isValid())
        return core::Future<JourneyReply>::ready(core::unexpected(sessionEnded()));
    return repository().request(method, path, body).then(this, [this](const JourneyReply &reply) {
        if (!reply)
            return core::Future<JourneyReply>::ready(reply);
        if (!isValid())
            return core::Future<JourneyReply>::ready(core::unexpected(sessionEnded()));
        // The change may have made the remembered goal history stale, so it is dropped; a failed
        // request returns earlier and keeps it.
        _goalActivity.clear();
        _goalWork.clear();
        // A refresh already running may have been requested before the change, and load() would
        // merely join it. It is therefore waited out first, and the load() after it sends a new
        // request. The caller gets the change's own reply even if that refresh fails.
        const core::Future<core::Done> running =
            _load ? *_load : core::Future<core::Done>::ready(core::Done{});
        return running.then(this, [this](const core::Done &) { return load(); })
            .then(this, [reply](const core::Done &) { return reply; });
    });
}

std::optional<QJsonObject> JourneyController::cachedGoalActivity(const QString &goalId,
                                                                 const QString &monthKey) const
{
    const auto it = _goalActivity.constFind(goalId + u':' + monthKey);
    if (it == _goalActivity.cend())
        return std::nullopt;
    return *it;
}

void JourneyController::rememberGoalActivity(const QString &goalId, const QString &monthKey,
                                             const QJsonObject &activity)
{
    // Keeps an answer that arrives after logout from refilling the history that clear() emptied.
    if (isValid())
        _goalActivity.insert(goalId + u':' + monthKey, activity);
}

std::optional<QList<JourneyWork>> JourneyController::cachedGoalWork(const QString &goalId) const
{
    const auto it = _goalWork.constFind(goalId);
    if (it == _goalWork.cend())
        return std::nullopt;
    return *it;
}

void JourneyController::rememberGoalWork(const QString &goalId, const QList<JourneyWork> &work)
{
    if (isValid())
        _goalWork.insert(goalId, work);
}

void JourneyController::clear()
{
    // Set first, since setState() below notifies listeners at once and they must already find the
    // controller invalid. Nothing resets the flag, so a new login needs a new controller.
    _cleared = true;
    ++_generation;
    _goalActivity.clear();
    _goalWork.clear();
    setState(JourneyState{});
    if (_services.cache)
        _services.cache->clear();
}

void JourneyController::dispose()
{
    // The destructor calls this again after an explicit call, so a repeat does nothing. Unlike
    // clear(), it leaves the state and the cached summary, which the next controller for this user
    // can start from.
    if (_disposed)
        return;
    ++_generation;
    if (_services.lifecycle)
        disconnect(_services.lifecycle, nullptr, this, nullptr);
    _disposed = true;
}

} // namespace osvara::journey
