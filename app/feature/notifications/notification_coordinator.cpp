/*
 * Turns push messages, socket events and native notification callbacks into banners, and runs the
 * push registration, presence reports and permission offers around them. Incoming events pass a
 * ledger of claims and tombstones before present() picks an in-app banner, the system notification
 * centre or a held list. A tap leads to open(), which queues the request while there is no
 * navigator or no signed-in user. Longer asynchronous flows compare the user and _signInEpoch, so
 * that answers from before a logout are dropped. install() connects the sources, and
 * markAppReady() has to run before queued opens are flushed.
 */
#include "feature/notifications/notification_coordinator.h"

#include "core/async/scheduler.h"
#include "core/logging/qent_logger.h"
#include "core/service/qentAuth/qent_auth.h"
#include "feature/notifications/notification_api_service.h"
#include "feature/notifications/notification_keys.h"
#include "feature/notifications/notification_permission_store.h"
#include "feature/notifications/notification_rules.h"
#include "feature/notifications/notification_socket.h"
#include "feature/notifications/push_messaging_service.h"
#include "feature/notifications/system_notification_center.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::notifications {

using core::Done;
using core::Future;
using core::Promise;

namespace {
core::QentLogger log()
{
    return core::QentLogger::load(u"NotificationCoordinator"_s);
}

Future<Done> done()
{
    return Future<Done>::ready(Done{});
}

// Runs fn with the value now when it is there, else when it arrives (while context lives).
template <typename T, typename F> void whenReady(const Future<T> &future, QObject *context, F fn)
{
    // A finished future runs fn right here, on the caller's stack, so the lines after a whenReady
    // call may execute after fn has already done its work. Callers must have their state in order
    // before they call it.
    if (future.isFinished())
        fn(future.result());
    else
        future.onFinished(context, std::function<void(const T &)>(std::move(fn)));
}

// Runs the steps one after the other.
Future<Done> inSequence(QObject *context, std::vector<std::function<Future<Done>()>> steps)
{
    // The chain starts from a finished future, so an empty list of steps resolves at once. A step
    // is not called until the future of the step before it has resolved.
    Future<Done> chain = done();
    for (auto &step : steps)
        chain = chain.then(context, [step](const Done &) { return step(); });
    return chain;
}

// Reads an id or text that may come as a string or a number: "42" and 42 both give "42". Seventeen
// significant digits keep a double exact, at the price that 0.1 reads as "0.10000000000000001". A
// missing key, null, a bool, an array or an object gives an empty string, which callers treat as
// absent.
QString jsonString(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return {};
}

QString lifecycleName(NotificationLifecycle state)
{
    // There is no default label, so a compiler can warn when a new state is added. The paused case
    // leaves the switch and shares the final return.
    switch (state) {
    case NotificationLifecycle::resumed:
        return u"foreground"_s;
    case NotificationLifecycle::inactive:
        return u"inactive"_s;
    case NotificationLifecycle::paused:
        break;
    }
    return u"background"_s;
}

// A realtime banner's open: the conversation in the chat.
NotificationOpenRequest chatOpen(const QString &type, const QString &conversationId)
{
    NotificationOpenRequest request;
    request.type = type;
    request.route = u"/ChatPage"_s;
    request.conversationId = conversationId;
    return request;
}

// The dependencies with the application's storage when none is given.
NotificationCoordinator::Dependencies withStorage(NotificationCoordinator::Dependencies d)
{
    // The application's storage steps in when both functions are missing. A pair with just one of
    // them set is kept as given, so a caller can supply a read-only or write-only storage.
    if (!d.storage.read && !d.storage.write)
        d.storage = core::KeyValueAccess::app();
    return d;
}
} // namespace

NotificationLifecycle lifecycleFromApplicationState(Qt::ApplicationState state)
{
    // Hidden and suspended both count as paused. The distinction from inactive matters later: a
    // pause is written to the permission policy, while inactive merely stops the heartbeat and the
    // in-app banners.
    switch (state) {
    case Qt::ApplicationActive:
        return NotificationLifecycle::resumed;
    case Qt::ApplicationInactive:
        return NotificationLifecycle::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        break;
    }
    return NotificationLifecycle::paused;
}

NotificationCoordinator::Dependencies
NotificationCoordinator::forApplication(core::PlatformChannels *channels)
{
    // Fills in the channels, the storage and the user lookup, and leaves the other dependencies at
    // their defaults for the caller to set.
    Dependencies d;
    d.channels = channels;
    d.storage = core::KeyValueAccess::app();
    d.currentUserId = []() -> std::optional<QString> {
        const auto user = session::QentAuth::currentUserJson();
        if (!user)
            return std::nullopt;
        const QJsonValue id = user->value(u"id"_s);
        // A user record whose id is not a string counts as no user, so a numeric id is not
        // converted here the way jsonString converts one.
        return id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
    };
    return d;
}

// The initializers of _notificationCenter and _ledger read _deps, and C++ builds members in the
// order of their declaration, so _deps must stay declared ahead of both. The ledger gets its time
// through now(), which keeps its expiry times on the same clock as the coordinator.
NotificationCoordinator::NotificationCoordinator(Dependencies dependencies, QObject *parent)
    : QObject(parent), _deps(withStorage(std::move(dependencies))), _notificationCenter(_deps.channels),
      _ledger(_deps.storage, [this] { return now(); })
{
    if (_deps.systemCenter) {
        QPointer<NotificationCoordinator> self(this);
        // A click on a system notification brings just the event key back. The window is raised
        // even when no request is stored for the key; takeDelivered then supplies the request that
        // present() stored with deliver().
        _deps.systemCenter->setActivationHandler([self](const QString &key) {
            if (!self)
                return;
            if (self->_deps.navigator.raiseWindow)
                self->_deps.navigator.raiseWindow();
            if (const auto request = self->_opens.takeDelivered(key))
                (void)self->open(*request);
        });
        _deps.systemCenter->setDeliveryFailedHandler([self](const QString &key) {
            if (!self)
                return;
            (void)self->_opens.takeDelivered(key);
            // A notification that the desktop failed to show moves to the held list, to appear as
            // a banner when the window returns. The event is copied before erase because erasing
            // invalidates the iterator. A key that is no longer in _sentToSystem is not held.
            if (const auto it = self->_sentToSystem.constFind(key); it != self->_sentToSystem.cend()) {
                HeldEvent event = *it;
                self->_sentToSystem.erase(it);
                self->hold(std::move(event));
            }
        });
    }
}

// Replaces both handlers with empty ones so that the notification centre keeps no closure made for
// this object, then cancels what was started on the scheduler. Timers made without a scheduler
// need no step here: Qt drops them along with their context or parent object.
NotificationCoordinator::~NotificationCoordinator()
{
    if (_deps.systemCenter)
        _deps.systemCenter->setActivationHandler({});
    if (_deps.systemCenter)
        _deps.systemCenter->setDeliveryFailedHandler({});
    if (_deps.scheduler) {
        for (quint64 id : std::as_const(_timers))
            _deps.scheduler->cancel(id);
        if (_presenceTimer)
            _deps.scheduler->cancel(_presenceTimer);
    }
}

// ---- clock and user ----

qint64 NotificationCoordinator::now() const
{
    // The scheduler's clock goes first, so that stored times and timers agree when both are driven
    // by one scheduler. The nowMs function is next, and the system clock is the last resort.
    if (_deps.scheduler)
        return _deps.scheduler->nowMilliseconds();
    return _deps.nowMs ? _deps.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

// Reduces a missing lookup function, an absent user and a blank id to nullopt, so the rest of the
// class has a single test for being signed out. The id is trimmed, and comparisons elsewhere use
// that trimmed form.
std::optional<QString> NotificationCoordinator::userId() const
{
    const QString id = _deps.currentUserId ? _deps.currentUserId().value_or(QString()).trimmed() : QString();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QString NotificationCoordinator::tombstoneStorageKey() const
{
    return _ledger.tombstoneStorageKey(userId());
}

void NotificationCoordinator::startTimer(int delayMs, std::function<void()> fire)
{
    QPointer<NotificationCoordinator> self(this);
    // The QPointer check is needed because a scheduler knows nothing of this object's lifetime.
    // Its timer ids also go into _timers for the destructor to cancel, while QTimer::singleShot
    // gets this as its context.
    auto guarded = [self, fire = std::move(fire)] {
        if (self)
            fire();
    };
    if (_deps.scheduler)
        _timers.append(_deps.scheduler->start(delayMs, std::move(guarded)));
    else
        QTimer::singleShot(delayMs, this, std::move(guarded));
}

// ---- installation, lifecycle, routes ----

void NotificationCoordinator::install()
{
    // A second call would register the push and socket handlers again, and each event would then
    // be processed twice.
    if (_installed)
        return;
    _installed = true;
    PushMessagingService *push = _deps.push;
    if (push && push->hasConfiguredApplication()) {
        push->setForegroundPresentation(false, true, false);
        QPointer<NotificationCoordinator> self(this);
        push->onForegroundMessage([self](const PushMessage &m) {
            if (self)
                self->receive(m, false);
        });
        push->onOpenedMessage([self](const PushMessage &m) {
            if (self)
                self->receive(m, true);
        });
        push->onTokenRefresh([self] {
            if (self)
                (void)self->syncRegistration();
        });
        // The message that launched the application is treated as opened. If markAppReady() has
        // not run yet, receive() queues its request together with the id to acknowledge, and
        // flushPending() carries it out later.
        if (const auto initial = push->initialMessage())
            receive(*initial, true);
        (void)syncRegistration();
        // This and the registration above exclude each other: syncRegistration() skips when nobody
        // is signed in, and the token cleanup returns when somebody is. Both can therefore be
        // called without looking at the user first.
        retrySignedOutTokenCleanup();
    }
    if (_deps.socket) {
        // Created and updated messages share one handler, since an answer or a request may become
        // eligible through an update. The claim on the semantic key keeps the second event from
        // showing another banner.
        auto candidate = [this](const QJsonValue &e) { handleTimelineMessageCandidate(e); };
        _deps.socket->onEvent(keys::messageCreatedEvent, this, candidate);
        _deps.socket->onEvent(keys::messageUpdatedEvent, this, candidate);
        _deps.socket->onEvent(keys::assistantSeenEvent, this,
                              [this](const QJsonValue &e) { handleRemoteAssistantSeen(e); });
        _deps.socket->onEvent(keys::eventCreatedEvent, this,
                              [this](const QJsonValue &e) { handleTimelineActionEvent(e); });
        _deps.socket->onConnected(this, [this] { sendPresence(); });
    }
    startPresenceHeartbeat();
    sendPresence();
    // Two later synchronizations repeat the whole round, including the queued acknowledgements and
    // pending opens, for whatever could not succeed during startup.
    startTimer(keys::firstResyncMs, [this] { (void)syncRegistration(); });
    startTimer(keys::secondResyncMs, [this] { (void)syncRegistration(); });
}

// Moves the coordinator between foreground and background. The new state is stored before anything
// else runs, because the presence report, the heartbeat and present() all read _lifecycleState. A
// repeated state returns early, so it neither starts another permission visit nor shows held
// events again.
void NotificationCoordinator::setLifecycleState(NotificationLifecycle state)
{
    if (state == _lifecycleState)
        return;
    _lifecycleState = state;
    if (const auto user = _deps.permission ? _deps.permission->currentUserId() : std::nullopt) {
        // While a permission flow is active, a pause is not recorded. The system's own prompt or
        // settings window can take the application out of the foreground, and that should not
        // count as the user leaving.
        if (state == NotificationLifecycle::paused && !_permissionFlowActive) {
            const qint64 at = now();
            (void)_deps.permission->store().update(
                *user, [at](const NotificationPermissionPolicy &p) { return p.pause(at); });
        } else if (state == NotificationLifecycle::resumed) {
            resumePermissionVisit(*user);
        }
    }
    if (state == NotificationLifecycle::resumed) {
        // This works because _lifecycleState is already resumed: present() would otherwise send
        // the events to the notification centre or straight back to the held list.
        showHeldEvents();
        startPresenceHeartbeat();
        (void)reapplyCleanupTombstones();
        (void)syncNotificationState();
    } else {
        stopPresenceHeartbeat();
    }
    sendPresence();
}

void NotificationCoordinator::capture(const core::RouteSettings &route)
{
    // An unnamed route is stored as nullopt instead of an empty string, so the surface lookups and
    // the presence report see it as no route at all. Presence is sent on each change, as the
    // visible conversation depends on the route.
    _routeName = route.name.isEmpty() ? std::nullopt : std::optional<QString>(route.name);
    _routeArguments = route.arguments;
    sendPresence();
}

void NotificationCoordinator::didPush(const core::RouteSettings &route)
{
    // The route has to be captured before the queue is flushed, because open() resolves its target
    // against _routeName. A push is also a moment when a navigator may have come into being, which
    // is why pending opens are tried here.
    capture(route);
    (void)flushPending();
}

void NotificationCoordinator::didPop(const core::RouteSettings &routeNowOnTop)
{
    capture(routeNowOnTop);
}

void NotificationCoordinator::didReplace(const core::RouteSettings &route)
{
    capture(route);
}

// ---- registration ----

bool NotificationCoordinator::isDeliveryEnabled() const
{
    return !_ledger.isDeliveryDisabled(userId());
}

// Registers this installation for push and then runs the catch-up work of the signed-in user. The
// returned future resolves after that work, with the registration's own status. It is skipped
// outright when signed out or during the suppression that follows a logout.
Future<PushRegistrationStatus>
NotificationCoordinator::syncRegistration(bool waitForAppleToken,
                                          std::optional<NotificationAuthorization> settingsOverride)
{
    if (_registrationSuppressed || !userId())
        return Future<PushRegistrationStatus>::ready(PushRegistrationStatus::skipped);
    Promise<PushRegistrationStatus> result;
    QPointer<NotificationCoordinator> self(this);
    // Runs after a failed or skipped registration too, since acknowledgements and state do not
    // depend on push. Opens come last: by then tombstones and remote state have been applied. If
    // the coordinator is gone, the status is still resolved so that no caller waits forever.
    auto followUps = [self, result](PushRegistrationStatus status) {
        if (!self)
            return result.resolve(status);
        inSequence(self, {[self] { return self->retryOpenedAcknowledgements(); },
                          [self] { return self->retryAssistantSeenAcknowledgements(); },
                          [self] { return self->reapplyCleanupTombstones(); },
                          [self] { return self->syncNotificationState(); },
                          [self] { return self->flushPending(); }})
            .onFinished(nullptr, [result, status](const Done &) { result.resolve(status); });
    };
    // With delivery switched off nothing is registered, yet the follow-ups still run. The status
    // is skipped when an api exists and failed when there is none.
    if (!isDeliveryEnabled() || !_deps.api) {
        followUps(_deps.api ? PushRegistrationStatus::skipped : PushRegistrationStatus::failed);
        return result.future();
    }
    // An override wins, because a caller that has just asked the user knows the newest answer.
    // Without one the push service is asked, and without a push service the authorization stays
    // unknown.
    const auto authorization = settingsOverride ? settingsOverride
                               : _deps.push     ? _deps.push->authorization()
                                                : std::nullopt;
    whenReady(_deps.api->syncRegistration(authorization, waitForAppleToken), this,
              [followUps](const core::Expected<PushRegistrationStatus, QString> &status) {
                  if (!status) {
                      log().debug(u"Push registration failed: "_s + status.error());
                      return followUps(PushRegistrationStatus::failed);
                  }
                  followUps(status.value());
              });
    return result.future();
}

// Changes the delivery switch of the signed-in user in order: end automatic offers when switching
// off, store the switch, publish it, then register or withdraw, and finally refresh the access
// state. A logout in between ends the sequence at the next ownership check.
Future<PushRegistrationStatus> NotificationCoordinator::setDeliveryEnabled(bool enabled)
{
    const std::optional<QString> user = userId();
    const quint64 epoch = _signInEpoch;
    if (!user)
        return Future<PushRegistrationStatus>::ready(PushRegistrationStatus::skipped);
    // Comparing the user alone would miss a logout followed by a login of the same user. The epoch
    // rises with each disableRegistration(), so such a late continuation is recognised.
    auto stillOwner = [this, user, epoch] { return userId() == user && _signInEpoch == epoch; };
    // Switching off ends the automatic offers first.
    const Future<Done> suppressed =
        enabled || !_deps.permission ? done() : suppressAutomaticOffers(*_deps.permission->currentUserId());
    Promise<PushRegistrationStatus> result;
    whenReady(suppressed, this, [this, enabled, user, stillOwner, result](const Done &) {
        if (!stillOwner())
            return result.resolve(PushRegistrationStatus::skipped);
        // The switch is stored and published before the network call, so banners follow the new
        // setting at once and it holds even when the call fails. For a switch-on,
        // syncRegistration() reads the stored value and would skip the registration if it were
        // still off.
        _ledger.setDeliveryDisabled(user, !enabled);
        NotificationAccessState next = _access;
        next.deliveryEnabled = enabled;
        publishAccess(next);
        Future<PushRegistrationStatus> status =
            Future<PushRegistrationStatus>::ready(PushRegistrationStatus::skipped);
        if (enabled)
            status = syncRegistration(true);
        else if (_deps.api)
            status = _deps.api->disableCurrentRegistration(false).then(
                this, [](const core::Expected<Done, QString> &withdrawn) {
                    if (!withdrawn) {
                        log().warning(u"The push registration could not be withdrawn: "_s +
                                      withdrawn.error());
                        return PushRegistrationStatus::failed;
                    }
                    // A successful withdrawal is reported as skipped, since nothing is registered
                    // afterwards; an error is reported as failed. In both cases the stored switch
                    // stays off.
                    return PushRegistrationStatus::skipped;
                });
        whenReady(status, this, [this, stillOwner, result](const PushRegistrationStatus &s) {
            if (!stillOwner())
                return result.resolve(s);
            refreshPermissionAccess().onFinished(nullptr, [result, s](const Done &) { result.resolve(s); });
        });
    });
    return result.future();
}

// Ends the session for notifications and withdraws the push registration. Local state is cleared
// before the request goes out, so nothing of the old user shows while it is under way. The result
// is nullopt on success or without an api, and the error text otherwise.
Future<std::optional<QString>> NotificationCoordinator::disableRegistration()
{
    if (const auto user = userId())
        _ledger.setPostOnboardingPending(user, false);
    // The raised epoch makes running offers and state pages drop their results, and the raised
    // sequence does the same for access refreshes. Both must change before the signed-out state is
    // published, or a late refresh could publish the old user's access over it.
    ++_signInEpoch;
    ++_accessRefreshSequence;
    _visitUser.reset();
    _visitFuture.reset();
    _loggedOfferKeys.clear();
    _held.clear();
    _sentToSystem.clear();
    publishAccess(NotificationAccessState::signedOut());
    // Blocks syncRegistration() so that a token refresh or a resync timer cannot register the
    // installation again while it is being withdrawn. The delay that lifts the block starts after
    // the withdrawal has answered, or at once without an api.
    _registrationSuppressed = true;
    _opens.clearPending();
    _ledger.clearClaims();
    _surfaces.clearAll();
    auto endSuppression = [this] {
        startTimer(keys::logoutSuppressionMs, [this] { _registrationSuppressed = false; });
    };
    if (!_deps.api) {
        endSuppression();
        return Future<std::optional<QString>>::ready(std::nullopt);
    }
    Promise<std::optional<QString>> result;
    whenReady(_deps.api->disableCurrentRegistration(true), this,
              [this, endSuppression, result](const core::Expected<Done, QString> &withdrawn) {
                  // A failed withdrawal leaves a stored mark. retrySignedOutTokenCleanup() reads
                  // it on a later install() and deletes the local token then; a success clears the
                  // mark.
                  _ledger.setTokenCleanupPending(!withdrawn);
                  endSuppression();
                  result.resolve(withdrawn ? std::nullopt : std::optional<QString>(withdrawn.error()));
              });
    return result.future();
}

void NotificationCoordinator::markFreshOnboardingComplete()
{
    if (const auto user = userId())
        _ledger.setPostOnboardingPending(user, true);
}

std::optional<QString> NotificationCoordinator::pendingPostOnboardingUser() const
{
    const auto user = userId();
    return user && _ledger.isPostOnboardingPending(user) ? user : std::nullopt;
}

void NotificationCoordinator::retrySignedOutTokenCleanup()
{
    // The user is checked on each attempt, so a login between two attempts stops the retries.
    // Without the stored mark there is nothing to clean up.
    if (userId() || !_deps.api)
        return;
    if (!_ledger.isTokenCleanupPending())
        return;
    whenReady(_deps.api->deleteLocalTokenNow(), this, [this](const core::Expected<Done, QString> &deleted) {
        if (deleted) {
            _ledger.setTokenCleanupPending(false);
            return;
        }
        // Each failed attempt schedules the next one, and the mark stays set until the token has
        // been deleted. A restart in the meantime therefore continues the cleanup from install().
        startTimer(keys::tokenCleanupRetryMs, [this] { retrySignedOutTokenCleanup(); });
    });
}

void NotificationCoordinator::publishAccess(NotificationAccessState next)
{
    // Listeners are not told of an unchanged state. Refreshes run often, on resume and after each
    // offer, and most of their work would otherwise reach the interface as empty changes.
    if (next == _access)
        return;
    _access = std::move(next);
    emit accessChanged();
}

// ---- presence and surfaces ----

void NotificationCoordinator::startPresenceHeartbeat()
{
    // Stopping first keeps a single beat pending even when the method is called while one is
    // already running, as install() and a resume may both do.
    stopPresenceHeartbeat();
    if (_lifecycleState != NotificationLifecycle::resumed)
        return;
    QPointer<NotificationCoordinator> self(this);
    auto beat = [self] {
        if (!self)
            return;
        // The id belongs to a timer that has fired, so it is cleared before the next start;
        // otherwise stopPresenceHeartbeat() would try to cancel it. The beat re-arms itself
        // through startPresenceHeartbeat(), which does nothing once the window has left the
        // foreground.
        self->_presenceTimer = 0;
        self->sendPresence();
        self->startPresenceHeartbeat();
    };
    if (_deps.scheduler) {
        _presenceTimer = _deps.scheduler->start(keys::presenceHeartbeatMs, beat);
    } else {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [timer, beat] {
            timer->deleteLater();
            beat();
        });
        timer->start(keys::presenceHeartbeatMs);
        // Without a scheduler the timer's address serves as its id, so that one field covers both
        // kinds. stopPresenceHeartbeat() finds the timer again by comparing the addresses of this
        // object's direct children, without dereferencing the stored number.
        _presenceTimer = quint64(reinterpret_cast<quintptr>(timer));
    }
}

void NotificationCoordinator::stopPresenceHeartbeat()
{
    if (!_presenceTimer)
        return;
    if (_deps.scheduler) {
        _deps.scheduler->cancel(_presenceTimer);
    } else {
        for (QTimer *timer : findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
            if (quint64(reinterpret_cast<quintptr>(timer)) == _presenceTimer)
                timer->deleteLater();
    }
    _presenceTimer = 0;
}

// Tells the gateway where this installation is: its lifecycle, route and visible conversation. It
// returns quietly without a connection, a user or an api; the onConnected handler reports again
// once the socket is up.
void NotificationCoordinator::sendPresence()
{
    if (!_deps.socket || !_deps.socket->isConnected() || !userId() || !_deps.api)
        return;
    // These values are taken before the installation id is requested. If the id arrives later, the
    // report still describes the moment of the call rather than a mix of old and new state.
    const std::optional<QString> conversation = visibleChatConversation();
    const std::optional<QString> route = _routeName;
    const QString lifecycle = lifecycleName(_lifecycleState);
    const std::optional<QString> version = _deps.api->appVersion();
    NotificationSocket *socket = _deps.socket;
    whenReady(_deps.api->installationId(), this, [=](const core::Expected<QString, QString> &id) {
        if (!id)
            return;
        core::JsonObject params;
        params.insert(u"installationId"_s, id.value());
        params.insert(u"lifecycle"_s, lifecycle);
        // Empty optional values are left out of the request, so the receiver sees an absent key
        // and not an empty string.
        if (route && !route->isEmpty())
            params.insert(u"route"_s, *route);
        if (conversation && !conversation->isEmpty())
            params.insert(u"conversationId"_s, *conversation);
        if (version && !version->isEmpty())
            params.insert(u"appVersion"_s, *version);
        socket->send(keys::presenceRequest, params, keys::gatewayTimeoutMs);
    });
}

// Reports that an event was surfaced, with kind "banner", "inline" or "marker" from this class.
// Nothing is sent, and nothing is queued, when the socket is down or the window is not in front.
void NotificationCoordinator::recordSurface(const QString &key, const QString &kind)
{
    if (!_deps.socket || !_deps.socket->isConnected() || _lifecycleState != NotificationLifecycle::resumed ||
        !_deps.api)
        return;
    NotificationSocket *socket = _deps.socket;
    whenReady(_deps.api->installationId(), this, [=](const core::Expected<QString, QString> &id) {
        if (!id)
            return;
        core::JsonObject params;
        params.insert(u"installationId"_s, id.value());
        params.insert(u"eventKey"_s, key);
        params.insert(u"kind"_s, kind);
        socket->send(keys::surfaceRequest, params, keys::gatewayTimeoutMs);
    });
}

void NotificationCoordinator::recordTransactionalSurface(const QString &eventKey, const QString &kind)
{
    const QString key = eventKey.trimmed();
    if (!key.isEmpty())
        recordSurface(key, kind);
}

void NotificationCoordinator::updateChatSurface(const QString &conversationId, const QString &route,
                                                const QString &ownerKey, bool visible)
{
    _surfaces.update(ownerKey, conversationId, route, visible);
    sendPresence();
}

void NotificationCoordinator::clearChatSurface(const QString &ownerKey)
{
    // Presence is sent when the surface registry reports a change, unlike updateChatSurface(),
    // which sends on each call. An owner that had nothing registered causes no traffic if clear()
    // answers false.
    if (_surfaces.clear(ownerKey))
        sendPresence();
}

void NotificationCoordinator::aliasChatConversation(const QString &localId, const QString &serverId)
{
    // An alias may give the conversation on screen a different id. The visible conversation is
    // read before and after, and a new report goes out just when the two differ.
    const std::optional<QString> before = visibleChatConversation();
    _surfaces.alias(localId, serverId);
    if (visibleChatConversation() != before)
        sendPresence();
}

std::optional<QString> NotificationCoordinator::visibleChatConversation() const
{
    return _surfaces.visibleConversation(_routeName, _lifecycleState == NotificationLifecycle::resumed);
}

bool NotificationCoordinator::isViewingConversation(const QString &conversationId) const
{
    return _surfaces.isViewing(conversationId, _routeName, _lifecycleState == NotificationLifecycle::resumed);
}

// ---- claims, banners, tombstones, seen records ----

bool NotificationCoordinator::claimSemanticKey(const QString &key)
{
    // Callers read false as "already taken" and show nothing. Since pushes and realtime events
    // both claim under the semantic key, the claim is what keeps two deliveries of one event from
    // giving two banners. present() releases the key again if no banner came up.
    return _ledger.claim(key);
}

bool NotificationCoordinator::isClaimed(const QString &key) const
{
    return _ledger.isClaimed(key);
}

bool NotificationCoordinator::canPresentNotificationType(const QString &type) const
{
    // Before a refresh has published for the signed-in user, the stored switch decides.
    NotificationAccessState access =
        _access.userId == userId() ? _access : NotificationAccessState::signedOut();
    // Both the published state and the stored switch must allow delivery. The stored one takes
    // effect at once, even if the access state has not been refreshed since it changed.
    access.deliveryEnabled = access.deliveryEnabled && isDeliveryEnabled();
    return notifications::canPresentNotificationType(access, type);
}

void NotificationCoordinator::trackBanner(const QString &key,
                                          std::shared_ptr<NotificationBannerHandle> banner)
{
    const QString k = key.trimmed();
    // Insert replaces an earlier handle of the same key. The older banner's close callback then no
    // longer matches in bannerClosed() and leaves the new entry alone.
    if (!k.isEmpty() && banner)
        _banners.insert(k, banner);
}

void NotificationCoordinator::bannerClosed(const QString &key,
                                           const std::shared_ptr<NotificationBannerHandle> &banner)
{
    // Only the very banner that closed leaves; a newer one for the key stays.
    const QString k = key.trimmed();
    if (_banners.value(k) == banner)
        _banners.remove(k);
}

Future<Done> NotificationCoordinator::closeBanner(const QString &key)
{
    // take() removes the entry before the banner is closed, so a close callback that runs during
    // close() finds nothing left to remove. The local shared pointer keeps the handle alive for
    // the call.
    const std::shared_ptr<NotificationBannerHandle> banner = _banners.take(key);
    if (!banner || !banner->close)
        return done();
    return banner->close();
}

bool NotificationCoordinator::hasCleanupTombstone(const QString &key) const
{
    return _ledger.hasTombstone(userId(), key);
}

// Makes an event stay gone: the tombstone goes in first, so that a push arriving during the
// removal is already turned away by receive(). The stored open request is forgotten next, and the
// native removal follows. Its answer is ignored, because reapplyCleanupTombstones() asks again for
// tombstones that are still alive.
Future<Done> NotificationCoordinator::rememberAndRemoveDelivered(const QString &key, qint64 lifetimeMs)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return done();
    _ledger.addTombstone(userId(), k, lifetimeMs);
    _opens.forgetDelivered(k);
    return _notificationCenter.removeDelivered(k).then(nullptr, [](const bool &) { return Done{}; });
}

Future<Done> NotificationCoordinator::reapplyCleanupTombstones()
{
    if (!userId())
        return done();
    std::vector<Future<bool>> removals;
    // Pruning returns the keys to remove once more. Repeating the removal catches notifications
    // that the system showed while the application could not react to them.
    for (const QString &key : _ledger.pruneTombstones(userId())) {
        _opens.forgetDelivered(key);
        removals.push_back(_notificationCenter.removeDelivered(key));
    }
    return core::whenAll(std::move(removals)).then(nullptr, [](const std::vector<bool> &) { return Done{}; });
}

Future<Done> NotificationCoordinator::clearDeliveredEvent(const QString &eventKey)
{
    const QString key = eventKey.trimmed();
    if (key.isEmpty())
        return done();
    claimSemanticKey(key); // no banner for it from now on
    Promise<Done> cleared;
    QPointer<NotificationCoordinator> self(this);
    // The banner closes first and the native removal starts when that has finished. If the
    // coordinator dies in between, the future is resolved all the same so that its caller is not
    // left waiting.
    closeBanner(key).onFinished(nullptr, [self, key, cleared](const Done &) {
        if (!self)
            return cleared.resolve(Done{});
        self->rememberAndRemoveDelivered(key, keys::clearedEventTombstoneMs)
            .onFinished(nullptr, [cleared](const Done &) { cleared.resolve(Done{}); });
    });
    return cleared.future();
}

bool NotificationCoordinator::isAssistantMessageSeen(const QString &messageId) const
{
    return _ledger.isAssistantMessageSeen(userId(), messageId);
}

// The common path for a message seen here and one seen on another device. The seen record and the
// claim are set synchronously, before the banner starts closing, so a push that comes in during
// the closing is dropped.
void NotificationCoordinator::applySeen(const QString &messageId, const QString &key)
{
    _ledger.recordAssistantSeen(userId(), messageId);
    claimSemanticKey(key);
    QPointer<NotificationCoordinator> self(this);
    closeBanner(key).onFinished(nullptr, [self, key](const Done &) {
        if (self)
            (void)self->rememberAndRemoveDelivered(key, keys::seenAssistantTombstoneMs);
    });
}

void NotificationCoordinator::markAssistantMessageVisible(const QString &conversationId,
                                                          const QString &messageId)
{
    // Seeing an answer needs a message id, a window in front and the conversation on screen. The
    // route and surface registry decide the last point through isViewingConversation().
    const QString id = messageId.trimmed();
    if (id.isEmpty() || _lifecycleState != NotificationLifecycle::resumed ||
        !isViewingConversation(conversationId))
        return;
    const QString key = u"assistant:"_s + id;
    // Views may report the same message repeatedly while it is visible. Stopping here keeps the
    // seen record, the surface report and the request to the api from being repeated.
    if (isAssistantMessageSeen(id))
        return;
    applySeen(id, key);
    recordSurface(key, u"inline"_s);
    if (!_deps.api)
        return;
    QPointer<NotificationCoordinator> self(this);
    whenReady(_deps.api->installationId(), this,
              [self, id](const core::Expected<QString, QString> &installation) {
                  // The acknowledgement is sent even when the installation id could not be read,
                  // with an empty id in its place. If it fails, the message id is queued in the
                  // ledger, and the next syncRegistration() round sends it again.
                  self->_deps.api->markAssistantSeen(id, installation.valueOr(QString()))
                      .onFinished(self, [self, id](const bool &ok) {
                          if (ok)
                              return;
                          self->_ledger.queueAssistantSeenRetry(self->userId(), id);
                      });
              });
}

void NotificationCoordinator::markAssistantMarkerVisible(const QString &conversationId,
                                                         const QString &messageId)
{
    const QString id = messageId.trimmed();
    if (id.isEmpty() || _lifecycleState != NotificationLifecycle::resumed ||
        !isViewingConversation(conversationId) || isAssistantMessageSeen(id))
        return;
    // A visible marker means the user has been pointed to the answer but has not seen it. The key
    // is claimed so that no banner follows, while the seen record, the tombstone and the
    // acknowledgement to the api are left out.
    const QString key = u"assistant:"_s + id;
    claimSemanticKey(key);
    recordSurface(key, u"marker"_s);
}

Future<Done> NotificationCoordinator::retryAssistantSeenAcknowledgements()
{
    const std::optional<QString> user = userId();
    const QStringList pending = _ledger.assistantSeenRetries(user);
    if (pending.isEmpty() || !_deps.api)
        return done();
    Promise<Done> finished;
    QPointer<NotificationCoordinator> self(this);
    whenReady(_deps.api->installationId(), this,
              [self, pending, user, finished](const core::Expected<QString, QString> &installation) {
                  // Without an installation id the queue stays as it is and the future resolves,
                  // so the remaining follow-ups of the registration are not held back.
                  if (!installation)
                      return finished.resolve(Done{});
                  std::vector<Future<bool>> sent;
                  for (const QString &id : pending)
                      sent.push_back(self->_deps.api->markAssistantSeen(id, installation.value()));
                  core::whenAll(std::move(sent))
                      .onFinished(self, [self, pending, user, finished](const std::vector<bool> &ok) {
                          QStringList failed;
                          // Results stand in the order of the requests, so index i links an answer
                          // to its id. With pending a, b, c and answers true, false, true, the
                          // list written back is just b. The user captured at the start is used
                          // for storing, not the one signed in by now.
                          for (qsizetype i = 0; i < pending.size(); ++i)
                              if (!ok[size_t(i)])
                                  failed << pending[i];
                          self->_ledger.setAssistantSeenRetries(user, failed);
                          finished.resolve(Done{});
                      });
              });
    return finished.future();
}

Future<Done> NotificationCoordinator::syncNotificationState()
{
    if (!userId() || !_deps.api)
        return done();
    Promise<Done> finished;
    // Starts at the cursor stored for this user, so pages processed in an earlier run are not
    // requested again. The epoch travels along for the ownership check on each page.
    syncStatePage(*userId(), _signInEpoch, _ledger.stateCursor(userId()), 0, finished);
    return finished.future();
}

void NotificationCoordinator::syncStatePage(const QString &user, quint64 epoch, std::optional<QString> cursor,
                                            int page, Promise<Done> finished)
{
    // Bounds one run, whatever cursors the server returns. The cursor has been saved by then, so
    // the next run continues where this one stopped.
    if (page >= keys::maxStatePages)
        return finished.resolve(Done{});
    QPointer<NotificationCoordinator> self(this);
    _deps.api->notificationState(cursor).onFinished(
        this,
        [self, user, epoch, page, finished](const core::Expected<NotificationStatePage, QString> &result) {
            // A page that lands after a logout or under another user belongs to nobody signed in.
            if (!result || self->_signInEpoch != epoch || self->userId() != user)
                return finished.resolve(Done{});
            const NotificationStatePage &state = result.value();
            for (const QVariantMap &item : state.items) {
                // Each item stands for an event dealt with elsewhere. A seen answer gets its
                // record from the message id even if the event key is missing; the claim, the
                // closing of the banner and the tombstone need the key. Seen answers and other
                // cleared events have different tombstone lifetimes.
                const QString eventKey = payloadString(item, u"eventKey"_s).trimmed();
                const bool seen = payloadString(item, u"type"_s) == u"assistant_seen"_s;
                const QString messageId = payloadString(item, u"messageId"_s).trimmed();
                if (seen && !messageId.isEmpty())
                    self->_ledger.recordAssistantSeen(user, messageId);
                if (eventKey.isEmpty())
                    continue;
                self->claimSemanticKey(eventKey);
                const qint64 lifetime = seen ? keys::seenAssistantTombstoneMs : keys::clearedEventTombstoneMs;
                self->closeBanner(eventKey).onFinished(nullptr, [self, eventKey, lifetime](const Done &) {
                    if (self)
                        (void)self->rememberAndRemoveDelivered(eventKey, lifetime);
                });
            }
            // The cursor is stored after the items of its page have been applied. An empty cursor
            // does not overwrite the stored one, so a last page without a cursor keeps the earlier
            // position.
            const QString next = state.nextCursor.value_or(QString()).trimmed();
            if (!next.isEmpty())
                self->_ledger.setStateCursor(user, next);
            // A page with fewer items than the page size is the last one. A full page without a
            // next cursor also ends the run, since there is nothing to continue from.
            if (state.items.size() < keys::statePageSize || next.isEmpty())
                return finished.resolve(Done{});
            self->syncStatePage(user, epoch, next, page + 1, finished);
        });
}

void NotificationCoordinator::handleRemoteAssistantSeen(const QJsonValue &event)
{
    const QJsonObject payload = mapPayload(event);
    const QString messageId = jsonString(payload, u"messageId"_s).trimmed();
    const QString eventKey = jsonString(payload, u"eventKey"_s).trimmed();
    if (messageId.isEmpty())
        return;
    // The sender's event key is preferred. Without a usable one the key is built the way the
    // banners build it: message 42 gives "assistant:42", which finds the banner and the claim of
    // that answer.
    applySeen(messageId, payload.contains(u"eventKey"_s) && !eventKey.isEmpty()
                             ? eventKey
                             : u"assistant:"_s + messageId);
}

// ---- opening ----

bool NotificationCoordinator::navigatorExists() const
{
    return _deps.navigator.exists && _deps.navigator.exists();
}

bool NotificationCoordinator::overlayExists() const
{
    return _deps.navigator.overlayExists && _deps.navigator.overlayExists();
}

Future<Done> NotificationCoordinator::open(const NotificationOpenRequest &request)
{
    // Without a navigator or a user the request is queued, and the future resolves even though
    // nothing has opened yet. flushPending() picks it up after a route push, a registration round
    // or markAppReady().
    if (!navigatorExists() || !userId()) {
        _opens.enqueue(request);
        return done();
    }
    // The decision is kept apart from its execution: the resolver sees the request, the current
    // route and the allowed hosts, and the switch below merely calls the matching navigator
    // function. A navigator without that function makes the open a silent no-op.
    const NotificationOpenTarget target = resolveNotificationOpen(request, _routeName, _deps.allowedWebHosts);
    switch (target.kind) {
    case NotificationOpenTarget::Kind::intent:
        if (_deps.navigator.dispatchIntent)
            _deps.navigator.dispatchIntent(target.intent);
        break;
    case NotificationOpenTarget::Kind::pushRoute:
        if (_deps.navigator.pushNamed)
            _deps.navigator.pushNamed(target.routeName);
        break;
    case NotificationOpenTarget::Kind::openUrl:
        if (_deps.navigator.openUrl)
            _deps.navigator.openUrl(target.url);
        break;
    case NotificationOpenTarget::Kind::nothing:
        break;
    }
    return done();
}

Future<Done> NotificationCoordinator::ackOpened(const QString &notificationId)
{
    if (!_deps.api)
        return done();
    QPointer<NotificationCoordinator> self(this);
    return _deps.api->markOpened(notificationId).then(this, [self, notificationId](const bool &ok) {
        if (ok)
            return;
        // A failed acknowledgement is kept for the current user and retried by
        // retryOpenedAcknowledgements(). The returned future resolves either way, so a caller
        // waiting to open the target goes on after a failure.
        self->_ledger.queueOpenedRetry(self->userId(), notificationId);
    });
}

Future<Done> NotificationCoordinator::retryOpenedAcknowledgements()
{
    const std::optional<QString> user = userId();
    const QStringList pending = _ledger.openedRetries(user);
    if (pending.isEmpty() || !_deps.api)
        return done();
    // The requests start together, and their answers are matched to the ids by index. The ids that
    // failed replace the user's stored list, so a round in which all succeed leaves it empty.
    std::vector<Future<bool>> sent;
    for (const QString &id : pending)
        sent.push_back(_deps.api->markOpened(id));
    QPointer<NotificationCoordinator> self(this);
    return core::whenAll(std::move(sent)).then(this, [self, pending, user](const std::vector<bool> &ok) {
        QStringList failed;
        for (qsizetype i = 0; i < pending.size(); ++i)
            if (!ok[size_t(i)])
                failed << pending[i];
        self->_ledger.setOpenedRetries(user, failed);
    });
}

Future<Done> NotificationCoordinator::flushPending()
{
    // Before markAppReady() the navigator may exist while the application is still starting, which
    // is why the launch mark is tested as well. Until the conditions hold, the queue is left
    // untouched.
    if (!_launchReady || !userId() || !navigatorExists())
        return done();
    const QList<NotificationOpenRequest> queue = _opens.takePending();
    std::vector<std::function<Future<Done>()>> steps;
    QPointer<NotificationCoordinator> self(this);
    for (NotificationOpenRequest request : queue) {
        // The queue has already been emptied by takePending(), so a request made for another user
        // is dropped here for good and not put back.
        if (!openRequestBelongsTo(request, userId()))
            continue;
        // The acknowledgement id is moved out of the request. Should open() have to queue the
        // request again because the navigator has gone, the next flush will not acknowledge the
        // same notification twice.
        const QString id = std::exchange(request.ackOpenedId, {});
        steps.push_back([self, id, request] {
            if (!self)
                return done();
            if (id.isEmpty())
                return self->open(request);
            return self->ackOpened(id).then(self,
                                            [self, request](const Done &) { return self->open(request); });
        });
    }
    return inSequence(this, std::move(steps));
}

void NotificationCoordinator::markAppReady()
{
    // The mark must be set before the flush, which returns at once without it.
    _launchReady = true;
    (void)flushPending();
    // Until this refresh publishes, banners follow the stored delivery switch.
    (void)refreshPermissionAccess();
}

// ---- incoming ----

void NotificationCoordinator::receive(const PushMessage &message, bool opened)
{
    const QVariantMap &payload = message.data;
    // The message id replaces a notificationId field that is absent. A field that is present but
    // empty is not replaced, and the message is then dropped by the next test because it has no
    // id.
    QString id = payloadString(payload, u"notificationId"_s);
    if (!payload.contains(u"notificationId"_s))
        id = message.messageId;
    if (id.isEmpty() || _ledger.alreadySeen(id) || !isValidNotificationPayload(payload))
        return;
    // A message for another recipient is ignored. When nobody is signed in the test cannot be
    // made; an opened message is then queued, and flushPending() compares its owner with whoever
    // is signed in by that time.
    const auto user = userId();
    if (user && payloadString(payload, u"recipientUserId"_s).trimmed() != *user)
        return;
    const QString key = semanticKey(payload);
    const QString type = payloadString(payload, u"type"_s);
    // What opening it needs, read from the payload once, here.
    const NotificationOpenRequest request = openRequestFromPayload(payload);
    if (opened) {
        // Opening at once needs the application ready, a user and a navigator. Then the
        // acknowledgement goes first and the open follows, whether or not it succeeded. Otherwise
        // the id is stored in the queued request and both steps wait for the flush.
        if (_launchReady && user && navigatorExists()) {
            QPointer<NotificationCoordinator> self(this);
            ackOpened(id).onFinished(this, [self, request](const Done &) { (void)self->open(request); });
        } else {
            NotificationOpenRequest queued = request;
            queued.ackOpenedId = id;
            _opens.enqueue(std::move(queued));
        }
        return;
    }
    if (type == u"assistant_completed"_s && isAssistantMessageSeen(payloadString(payload, u"messageId"_s))) {
        // The system may already be showing this push although the answer was seen. The tombstone
        // and the native removal clear it away, and no banner is made.
        if (!key.isEmpty())
            (void)rememberAndRemoveDelivered(key, keys::seenAssistantTombstoneMs);
        return;
    }
    // A tombstone means the event was cleared earlier. Only the native notification is removed
    // again; writing a new tombstone here would extend its life with each late delivery.
    if (!key.isEmpty() && hasCleanupTombstone(key)) {
        (void)_notificationCenter.removeDelivered(key);
        return;
    }
    // The type is tested before the key is claimed. A type that is switched off must not use up
    // the claim, or the event could not be shown after the user switches it on.
    if (!canPresentNotificationType(type))
        return;
    if (!key.isEmpty() && !claimSemanticKey(key))
        return;
    const bool viewing = alreadyViewing(payload, _routeName, _routeArguments,
                                        [this](const QString &c) { return isViewingConversation(c); });
    // The claim made above is kept when the destination is already on screen. A later realtime
    // event for the same key is then turned away as well.
    if (suppressForegroundForVisibleDestination(viewing, type))
        return;
    // With no place to draw a banner the claim is given back, so another delivery of the event can
    // still show once the interface exists.
    if (!navigatorExists() || !overlayExists()) {
        _ledger.release(key);
        return;
    }
    const QString title = message.title.value_or(QString()).isEmpty() ? u"Osvara"_s : *message.title;
    const QString body =
        message.body.value_or(QString()).isEmpty() ? u"Open Osvara to view this update."_s : *message.body;
    // A push banner is an in-app banner in any lifecycle state the push service delivers it in.
    const NotificationLifecycle lifecycle = std::exchange(_lifecycleState, NotificationLifecycle::resumed);
    present(key, title, body, request, true, id);
    _lifecycleState = lifecycle;
}

bool NotificationCoordinator::realtimeAllowed() const
{
    return userId().has_value();
}

bool NotificationCoordinator::ownedByOther(const QJsonObject &object) const
{
    const QString owner = jsonString(object, u"ownerId"_s).trimmed();
    // An object without an ownerId is not treated as foreign. With an ownerId and nobody signed
    // in, the comparison is against an empty string, so the object counts as another user's.
    return !owner.isEmpty() && owner != userId().value_or(QString());
}

// Shows one event by the lifecycle state: an in-app banner when resumed, otherwise the system
// notification centre or the held list. The checks and the claim belong to the caller. With
// acknowledgeId set, a tap acknowledges notificationId before opening; realtime events pass false
// and have no id to acknowledge.
void NotificationCoordinator::present(const QString &key, const QString &title, const QString &body,
                                      const NotificationOpenRequest &openRequest, bool acknowledgeId,
                                      const QString &notificationId)
{
    if (_lifecycleState != NotificationLifecycle::resumed) {
        // The window is not in front: the desktop's notification centre shows it, as it would a push;
        // with none that shows anything, it waits for the window's return.
        HeldEvent event{key, title, body, openRequest, acknowledgeId, notificationId};
        if (!_deps.systemCenter || !_deps.systemCenter->showsNotifications()) {
            hold(std::move(event));
            return;
        }
        // The open request is stored before delivery, because the activation handler gets just the
        // key and looks the request up by it.
        _opens.deliver(key, openRequest);
        if (!key.isEmpty()) {
            // Keeps a copy for the delivery-failed handler. At the limit the whole map is emptied
            // instead of dropping one entry; events forgotten this way are not held if their
            // delivery fails afterwards. An event with an empty key is not kept, since nothing
            // could find it again.
            if (_sentToSystem.size() >= keys::maxHeldEvents)
                _sentToSystem.clear();
            _sentToSystem.insert(key, event);
        }
        _deps.systemCenter->deliver(key, title, body);
        return;
    }
    QPointer<NotificationCoordinator> self(this);
    auto onTap = [self, openRequest, acknowledgeId, notificationId] {
        if (!self)
            return;
        if (!acknowledgeId) {
            (void)self->open(openRequest);
            return;
        }
        self->ackOpened(notificationId).onFinished(self, [self, openRequest](const Done &) {
            (void)self->open(openRequest);
        });
    };
    // The close callback needs the handle that showBanner has yet to return, so it reads it
    // through this shared slot, filled in below. The slot holds a weak pointer: a strong one would
    // let the banner own itself through its own callback and never be freed.
    auto shown = std::make_shared<std::weak_ptr<NotificationBannerHandle>>();
    auto onClosed = [self, key, shown] {
        if (self)
            self->bannerClosed(key, shown->lock());
    };
    QString failure;
    std::shared_ptr<NotificationBannerHandle> banner;
    // An exception from the banner function is turned into the same failure path as a null handle,
    // so the claim is released and the event handler that called present() carries on.
    try {
        if (_deps.showBanner)
            banner = _deps.showBanner(title, body, onTap, onClosed, &failure);
        else
            failure = u"No banner can be shown"_s;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!banner) {
        // Released, so that a later delivery of the same event can still show.
        _ledger.release(key);
        log().warning(u"A notification banner could not be shown: "_s + failure);
        return;
    }
    *shown = banner;
    // A banner without a key cannot be closed by a later event or reported as surfaced, so it is
    // shown without being tracked.
    if (key.isEmpty())
        return;
    trackBanner(key, banner);
    recordSurface(key, u"banner"_s);
}

// One message may carry a finished answer, an interactive request or both, so the second part is
// examined whatever became of the first.
void NotificationCoordinator::handleTimelineMessageCandidate(const QJsonValue &event)
{
    if (!realtimeAllowed())
        return;
    const QJsonObject payload = mapPayload(event);
    // The final answer.
    if (isEligibleAssistantTimelinePayload(payload) && !ownedByOther(payload)) {
        const QString id = jsonString(payload, u"id"_s).trimmed();
        const QString conversation = jsonString(payload, u"conversationId"_s).trimmed();
        const QString key = u"assistant:"_s + id;
        // The claim stands last in the condition: && stops at the first false, so an answer that
        // may not be shown leaves its key free. In the background no overlay is required, because
        // present() then does not draw a banner in the window.
        if (!id.isEmpty() && !conversation.isEmpty() && !isAssistantMessageSeen(id) &&
            !isViewingConversation(conversation) && canPresentNotificationType(u"assistant_completed"_s) &&
            (_lifecycleState != NotificationLifecycle::resumed || (navigatorExists() && overlayExists())) &&
            claimSemanticKey(key)) {
            present(key, u"Your answer is ready"_s, sanitizeRealtimePreview(jsonString(payload, u"text"_s)),
                    chatOpen(u"assistant_completed"_s, conversation), false, {});
        }
    }
    // The interactive request.
    if (jsonString(payload, u"agentType"_s).trimmed().toLower() != u"tool_ask"_s)
        return;
    const QJsonValue metadata = payload.value(u"metadata"_s);
    // Each level is checked for being an object. Anything else gives an empty request, whose
    // missing requestId ends the handler below.
    const QJsonObject request =
        metadata.isObject() && metadata.toObject().value(u"interactiveRequest"_s).isObject()
            ? metadata.toObject().value(u"interactiveRequest"_s).toObject()
            : QJsonObject();
    const QString requestId = jsonString(request, u"requestId"_s).trimmed();
    if (requestId.isEmpty() || ownedByOther(payload))
        return;
    const QString key = u"action:"_s + requestId;
    // Any status other than pending, including a missing one, means the request no longer waits
    // for input. Its banner and native notification are cleared, and the tombstone keeps a late
    // push from bringing it back.
    if (jsonString(request, u"status"_s).trimmed().toLower() != u"pending"_s) {
        (void)clearDeliveredEvent(key);
        return;
    }
    const QString conversation = jsonString(payload, u"conversationId"_s).trimmed();
    if (conversation.isEmpty())
        return;
    if (!admitsActionBanner(key, conversation))
        return;
    const QJsonValue form = request.value(u"form"_s);
    // The form's title is the preview text; a form that is missing, not an object or without a
    // title falls back to the general sentence.
    const QString title = form.isObject() ? jsonString(form.toObject(), u"title"_s) : QString();
    present(key, u"Osvara needs your input"_s,
            sanitizeRealtimePreview(title.isEmpty() ? u"Open Osvara to continue."_s : title),
            chatOpen(u"action_required"_s, conversation), false, {});
}

bool NotificationCoordinator::admitsActionBanner(const QString &key, const QString &conversation)
{
    // On screen the request shows inline; its key is claimed so no banner follows.
    if (isViewingConversation(conversation)) {
        claimSemanticKey(key);
        // The return value false tells the caller to show nothing, although the request did reach
        // the user inline. The report is sent just for a visible conversation, so it matches what
        // is on screen.
        recordSurface(key, u"inline"_s);
        return false;
    }
    // As with answers, the claim is the last operand, so a refused type or a missing overlay does
    // not use up the key.
    return canPresentNotificationType(u"action_required"_s) &&
           (_lifecycleState != NotificationLifecycle::resumed || (navigatorExists() && overlayExists())) &&
           claimSemanticKey(key);
}

void NotificationCoordinator::handleTimelineActionEvent(const QJsonValue &value)
{
    if (!realtimeAllowed() || !value.isObject())
        return;
    const QJsonObject event = value.toObject();
    const QString type = jsonString(event, u"type"_s).trimmed();
    if (type != u"approval.requested"_s && type != u"approval.resolved"_s)
        return;
    const QJsonObject payload = event.value(u"payload"_s).toObject();
    QString id;
    // The choice goes by which field is present, not by whether it has a value. A payload with an
    // empty id does not fall through to approvalId or the event's own id; the event is dropped as
    // having none.
    if (payload.contains(u"id"_s))
        id = jsonString(payload, u"id"_s);
    else if (payload.contains(u"approvalId"_s))
        id = jsonString(payload, u"approvalId"_s);
    else
        id = jsonString(event, u"id"_s);
    id = id.trimmed();
    if (id.isEmpty())
        return;
    const QString key = u"action:"_s + id;
    // A resolution is handled before the owner and conversation are looked at. Clearing needs the
    // key alone, so a resolved event that lacks those fields still removes its banner.
    if (type == u"approval.resolved"_s) {
        (void)clearDeliveredEvent(key);
        return;
    }
    if (ownedByOther(event))
        return;
    const QString conversation = jsonString(event, u"conversationId"_s).trimmed();
    if (conversation.isEmpty())
        return;
    if (!admitsActionBanner(key, conversation))
        return;
    QString text = jsonString(payload, u"userMessage"_s);
    // A userMessage that is present is used even when empty. Without that field the reason is
    // taken, and with neither the general sentence.
    if (!payload.contains(u"userMessage"_s))
        text = payload.contains(u"reason"_s) ? jsonString(payload, u"reason"_s)
                                             : u"Osvara needs your approval to continue."_s;
    present(key, u"Approval required"_s, sanitizeRealtimePreview(text),
            chatOpen(u"action_required"_s, conversation), false, {});
}

// ---- held events ----

void NotificationCoordinator::hold(HeldEvent event)
{
    // At the limit the oldest event gives way, so the held list keeps the most recent ones in
    // their order of arrival.
    if (_held.size() >= keys::maxHeldEvents)
        _held.removeFirst();
    _held.append(std::move(event));
}

void NotificationCoordinator::showHeldEvents()
{
    // The list is emptied before the loop, so that anything held while the events are being shown
    // goes into a fresh list and does not disturb the iteration.
    const QList<HeldEvent> held = std::exchange(_held, {});
    for (const HeldEvent &e : held) {
        // Seen, resolved or cleared while the window was behind: nothing to show any more.
        if (!e.key.isEmpty() && hasCleanupTombstone(e.key))
            continue;
        // "assistant:" has ten characters, so mid(10) leaves the message id: "assistant:42" gives
        // "42".
        if (e.key.startsWith(u"assistant:"_s) && isAssistantMessageSeen(e.key.mid(10)))
            continue;
        // The key is not claimed again. It was claimed when the event came in, and a second claim
        // would refuse the very event that holds it.
        present(e.key, e.title, e.body, e.openRequest, e.acknowledgeId, e.notificationId);
    }
}

// ---- permission access ----

namespace {
using SettingsResult = core::Expected<NotificationAuthorization, QString>;
using PreferencesResult = core::Expected<OsvaraNotificationPreferences, QString>;

bool isGranted(NotificationAuthorization a)
{
    // Provisional permission counts as granted. notDetermined is neither granted nor refused,
    // which leaves it as the one state in which the prompt may still be shown.
    return a == NotificationAuthorization::authorized || a == NotificationAuthorization::provisional;
}

bool isRefused(NotificationAuthorization a)
{
    return a == NotificationAuthorization::denied || a == NotificationAuthorization::deniedPermanently;
}

NotificationAccessSource momentSource(NotificationPermissionMoment moment)
{
    return moment == NotificationPermissionMoment::postOnboarding ? NotificationAccessSource::onboarding
                                                                  : NotificationAccessSource::schedule;
}

const QString enableFailedMessage = u"Could not enable notifications. Please try again."_s;
} // namespace

bool NotificationCoordinator::permissionOwner(const std::optional<QString> &user, quint64 epoch) const
{
    // True while the user who started a flow is still signed in within the same session. Flows
    // repeat this test after their asynchronous steps, before they write policy, publish state or
    // show something for that user.
    return _deps.permission && user && _deps.permission->currentUserId() == user && epoch == _signInEpoch;
}

NotificationPermissionDependencies::Settings NotificationCoordinator::settings()
{
    // Without permission dependencies the settings read as an error and not as denied, so callers
    // take their failure path instead of storing a refusal.
    if (!_deps.permission)
        return NotificationPermissionDependencies::Settings::ready(
            core::unexpected(u"No notification settings"_s));
    return _deps.permission->notificationSettings();
}

Future<NotificationCoordinator::PolicyResult>
NotificationCoordinator::ensurePermissionVisit(const QString &user)
{
    // One visit is opened per sign-in: later callers for the same user share the stored future and
    // do not raise the visit again. disableRegistration() resets it, and a different user starts a
    // new one.
    if (_visitUser == user && _visitFuture)
        return *_visitFuture;
    _visitUser = user;
    // Publishes a bare state that carries just the user id before the policy is written, so
    // nothing of a previous user's access stays visible during the load.
    NotificationAccessState opened;
    opened.userId = user;
    publishAccess(opened);
    const qint64 at = now();
    _visitFuture = _deps.permission->store().update(
        user, [at](const NotificationPermissionPolicy &p) { return p.resume(at); });
    return *_visitFuture;
}

void NotificationCoordinator::resumePermissionVisit(const QString &user)
{
    const qint64 at = now();
    QPointer<NotificationCoordinator> self(this);
    // A resume goes to the policy directly and past the stored visit future, since each return to
    // the foreground is to be recorded. The access state is refreshed after the update, even if
    // that failed.
    _deps.permission->store()
        .update(user, [at](const NotificationPermissionPolicy &p) { return p.resume(at); })
        .onFinished(this, [this](const PolicyResult &) { (void)refreshPermissionAccess(); });
}

Future<Done> NotificationCoordinator::suppressAutomaticOffers(const QString &user)
{
    if (!_deps.permission)
        return done();
    return _deps.permission->store()
        .update(user,
                [](const NotificationPermissionPolicy &p) {
                    // The policy is changed on a copy inside the store's update, so the other
                    // fields keep the values they have at that moment and not those read earlier.
                    NotificationPermissionPolicy q = p;
                    q.suppressed = true;
                    return q;
                })
        .then(nullptr, [](const PolicyResult &) {});
}

// Rebuilds the published access state from the visit, the system settings, the preferences and the
// stored policy, in that order. Several refreshes may overlap, and just the most recently started
// one may publish. The future also resolves for a refresh that was overtaken or failed.
Future<Done> NotificationCoordinator::refreshPermissionAccess()
{
    if (!_deps.permission)
        return done();
    const std::optional<QString> user = _deps.permission->currentUserId();
    const quint64 seq = ++_accessRefreshSequence;
    const quint64 epoch = _signInEpoch;
    if (!user) {
        publishAccess(NotificationAccessState::signedOut());
        return done();
    }
    Promise<Done> finished;
    // The sequence number turns away an older refresh, and the owner test one from before a
    // logout. It is asked again after the policy load, as either can change during the wait.
    auto latest = [this, seq, user, epoch] {
        return seq == _accessRefreshSequence && permissionOwner(user, epoch);
    };
    auto publishWith = [this, user, latest,
                        finished](NotificationAuthorization authorization,
                                  std::optional<OsvaraNotificationPreferences> preferences) {
        if (!latest())
            return finished.resolve(Done{});
        const bool samePublished = _access.userId == user;
        const bool startDismissed = samePublished && _access.inlineDismissed;
        _deps.permission->store().load(*user).onFinished(this, [this, user, latest, finished, authorization,
                                                                preferences,
                                                                startDismissed](const PolicyResult &p) {
            if (!latest())
                return finished.resolve(Done{});
            NotificationAccessState next;
            next.userId = user;
            next.authorization = authorization;
            next.deliveryEnabled = isDeliveryEnabled();
            // If the preferences could not be read, those already published for the same user are
            // kept. After a change of user they are left empty rather than taken over from someone
            // else.
            next.preferences = preferences              ? preferences
                               : _access.userId == user ? _access.preferences
                                                        : std::nullopt;
            // A dismissal holds for the visit in which it was made: dismissed in visit 3, the
            // suggestion stays hidden during visit 3 and may return in visit 4. If the policy
            // cannot be read, the value published at the start is carried on.
            next.inlineDismissed = p ? p->inlineDismissedVisit == p->visit : startDismissed;
            publishAccess(next);
            // Automatic offers remain possible just while delivery is on and the system has not
            // asked yet. In any other state there is nothing left to offer, so the policy is
            // marked as suppressed.
            if (next.deliveryEnabled && authorization == NotificationAuthorization::notDetermined)
                return finished.resolve(Done{});
            suppressAutomaticOffers(*user).onFinished(nullptr,
                                                      [finished](const Done &) { finished.resolve(Done{}); });
        });
    };
    ensurePermissionVisit(*user).onFinished(this, [this, finished, publishWith](const PolicyResult &) {
        settings().onFinished(this, [this, finished, publishWith](const SettingsResult &read) {
            // Unreadable settings end the refresh without publishing, so the last known state
            // stays in place.
            if (!read)
                return finished.resolve(Done{});
            const NotificationAuthorization authorization = read.value();
            if (!_deps.api)
                return publishWith(authorization, std::nullopt);
            _deps.api->getPreferences().onFinished(
                this, [publishWith, authorization](const PreferencesResult &r) {
                    publishWith(authorization,
                                r ? std::optional<OsvaraNotificationPreferences>(r.value()) : std::nullopt);
                });
        });
    });
    return finished.future();
}

// ---- permission offers ----

struct NotificationCoordinator::OfferRun {
    // A QPointer, because the view may be destroyed while the sheet, the store or the system
    // prompt is still open.
    QPointer<NotificationViewContext> context;
    NotificationPermissionMoment moment = NotificationPermissionMoment::postOnboarding;
    NotificationAccessSource source = NotificationAccessSource::onboarding;
    std::function<bool()> canShow;
    std::optional<QString> user;
    quint64 epoch = 0;
    int ordinal = 1;
    // Set once the sheet has reported that it is on screen. It is the result of the whole offer,
    // and it also decides whether a failure gives the reservation back.
    bool shown = false;
    bool enableChosen = false;
    std::optional<NotificationPermissionPolicy> previous; // the policy before this offer's reservation
    Promise<bool> result;

    bool mounted() const { return context && context->isShown(); }
};

bool NotificationCoordinator::safePermissionSurface(const QPointer<NotificationViewContext> &context,
                                                    const std::function<bool()> &canShow) const
{
    // All of these must hold for a prompt to appear: a view that is shown, current and settled
    // with no bottom inset, the window in front, no update flow and no application lock. It is
    // asked again before each visible step, since any of them can change during an asynchronous
    // wait.
    return context && context->isShown() && _lifecycleState == NotificationLifecycle::resumed &&
           !_updateFlowActive && _deps.permission && !_deps.permission->isAppLocked() &&
           context->isRouteCurrent() && context->isRouteSettled() && context->bottomInset() == 0 &&
           (!canShow || canShow());
}

void NotificationCoordinator::permissionEvent(const QString &name, NotificationAccessSource source,
                                              const std::optional<QString> &dedupe, const QVariantMap &extra)
{
    if (!_deps.permission)
        return;
    // Events with a dedupe key are logged once per sign-in, as disableRegistration() empties the
    // set. Events without a key are logged on each call.
    if (dedupe) {
        if (_loggedOfferKeys.contains(*dedupe))
            return;
        _loggedOfferKeys.insert(*dedupe);
    }
    QVariantMap parameters{{u"source"_s, accessSourceName(source)},
                           {u"policy_version"_s, NotificationPermissionPolicy::version},
                           {u"ordinal"_s, 0}};
    // The extra values go in last and replace defaults of the same name, so an offer's own ordinal
    // takes the place of the 0 above.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        parameters.insert(it.key(), it.value());
    _deps.permission->logEvent(name, parameters);
}

Future<bool> NotificationCoordinator::considerPostOnboardingPermission(NotificationViewContext *context,
                                                                       std::function<bool()> canShow)
{
    const auto pending = pendingPostOnboardingUser();
    // The permission dependency is tested before the mark is removed, so a build without one does
    // not use up the chance.
    if (!pending || !_deps.permission)
        return Future<bool>::ready(false);
    // One chance: the mark goes before the offer runs.
    _ledger.setPostOnboardingPending(pending, false);
    return considerPermission(context, NotificationPermissionMoment::postOnboarding, std::move(canShow));
}

Future<bool> NotificationCoordinator::considerScheduledTaskPermission(NotificationViewContext *context,
                                                                      std::function<bool()> canShow)
{
    return considerPermission(context, NotificationPermissionMoment::scheduledTask, std::move(canShow));
}

// Runs an automatic offer: open the visit, read the settings, check the category and the policy,
// then reserve and show. _permissionFlowActive admits one flow at a time and is released by
// offerEnded(), which each path here has to reach. The result tells whether the sheet was shown.
Future<bool> NotificationCoordinator::considerPermission(NotificationViewContext *context,
                                                         NotificationPermissionMoment moment,
                                                         std::function<bool()> canShow)
{
    if (!_deps.permission || _permissionFlowActive)
        return Future<bool>::ready(false);
    _permissionFlowActive = true;
    auto run = std::make_shared<OfferRun>();
    run->context = context;
    run->moment = moment;
    run->source = momentSource(moment);
    run->canShow = std::move(canShow);
    run->user = _deps.permission->currentUserId();
    run->epoch = _signInEpoch;
    const auto owner = [this, run] { return permissionOwner(run->user, run->epoch); };
    if (!owner()) {
        offerEnded(run);
        return run->result.future();
    }
    ensurePermissionVisit(*run->user).onFinished(this, [this, run, owner](const PolicyResult &visit) {
        if (!visit)
            return offerFailed(run);
        settings().onFinished(this, [this, run, owner](const SettingsResult &read) {
            if (!read)
                return offerFailed(run);
            if (!owner())
                return offerEnded(run);
            // Once the system has an answer, or delivery is switched off, an automatic offer makes
            // no sense. The policy is suppressed before the run ends, so later moments stop early.
            if (read.value() != NotificationAuthorization::notDetermined || !isDeliveryEnabled()) {
                suppressAutomaticOffers(*run->user).onFinished(this, [this, run](const Done &) {
                    offerEnded(run);
                });
                return;
            }
            // Shared by both moments, and called after the preferences have arrived for a
            // scheduled task. The view and the owner are checked anew for that reason.
            auto afterCategory = [this, run, owner] {
                if (!run->mounted() || !owner() || !safePermissionSurface(run->context, run->canShow))
                    return offerEnded(run);
                _deps.permission->store()
                    .load(*run->user)
                    .onFinished(this, [this, run](const PolicyResult &p) {
                        if (!p)
                            return offerFailed(run);
                        if (!p->isEligible(run->moment))
                            return offerEnded(run);
                        // The second offer counts as number 2 if the onboarding one has been
                        // shown, otherwise this is the first. The number goes into the logged
                        // events of this run.
                        run->ordinal = p->onboardingShown ? 2 : 1;
                        // The dedupe text joins user, visit and source, so the same offer is
                        // logged as eligible once in a visit even if it is considered several
                        // times.
                        permissionEvent(u"notification_offer_eligible"_s, run->source,
                                        *run->user + u':' + QString::number(p->visit) + u':' +
                                            accessSourceName(run->source) + u":eligible"_s,
                                        {{u"ordinal"_s, run->ordinal}});
                        offerReserve(run);
                    });
            };
            // An onboarding offer does not depend on a category. A scheduled-task offer needs
            // schedulesAndActions on, because permission alone would not bring those
            // notifications.
            if (run->moment != NotificationPermissionMoment::scheduledTask)
                return afterCategory();
            if (!_deps.api)
                return offerFailed(run);
            _deps.api->getPreferences().onFinished(this,
                                                   [this, run, afterCategory](const PreferencesResult &r) {
                                                       if (!r)
                                                           return offerFailed(run);
                                                       if (!r->schedulesAndActions)
                                                           return offerEnded(run);
                                                       afterCategory();
                                                   });
        });
    });
    return run->result.future();
}

void NotificationCoordinator::offerReserve(const std::shared_ptr<OfferRun> &run)
{
    settings().onFinished(this, [this, run](const SettingsResult &read) {
        if (!read)
            return offerFailed(run);
        // The settings are read a second time because time has passed since the first reading. The
        // reservation changes the stored policy, so the conditions are verified just before it.
        if (!run->mounted() || !permissionOwner(run->user, run->epoch) ||
            read.value() != NotificationAuthorization::notDetermined || !isDeliveryEnabled() ||
            !safePermissionSurface(run->context, run->canShow))
            return offerEnded(run);
        // Eligibility is tested again inside the store's chain: two moments reserve once.
        _deps.permission->store()
            .update(*run->user,
                    [run](const NotificationPermissionPolicy &p) {
                        // Returning the policy unchanged leaves run->previous empty, and the
                        // continuation below takes that as a sign that nothing was reserved.
                        if (!p.isEligible(run->moment))
                            return p;
                        run->previous = p;
                        return p.reserve(run->moment);
                    })
            .onFinished(this, [this, run](const PolicyResult &reserved) {
                if (!reserved)
                    return offerFailed(run);
                if (!run->previous)
                    return offerEnded(run);
                // The view may have gone while the store was writing. The reservation is then
                // taken back before the run ends, so an offer that nobody saw does not count as
                // shown.
                if (!run->mounted() || !permissionOwner(run->user, run->epoch) ||
                    !safePermissionSurface(run->context, run->canShow)) {
                    restorePermissionReservation(*run->user, run->moment, *run->previous)
                        .onFinished(this, [this, run](const Done &) { offerEnded(run); });
                    return;
                }
                offerShow(run);
            });
    });
}

void NotificationCoordinator::offerShow(const std::shared_ptr<OfferRun> &run)
{
    QPointer<NotificationCoordinator> self(this);
    auto onShown = [self, run] {
        // The shown mark keeps the event from being logged twice if the sheet reports itself more
        // than once.
        if (!self || run->shown)
            return;
        run->shown = true;
        self->permissionEvent(u"notification_offer_shown"_s, run->source, std::nullopt,
                              {{u"ordinal"_s, run->ordinal}});
    };
    showNotificationPermissionSheet(run->context, run->moment, onShown)
        .onFinished(this, [this, run](const std::optional<NotificationPermissionDecision> &decision) {
            if (!permissionOwner(run->user, run->epoch))
                return offerEnded(run);
            const QVariantMap ordinal{{u"ordinal"_s, run->ordinal}};
            // Closing the sheet without an answer is treated like a refusal. The reservation
            // stays, since the user did see the offer.
            if (!decision || !decision->enable) {
                permissionEvent(u"notification_offer_dismissed"_s, run->source, std::nullopt, ordinal);
                return offerEnded(run);
            }
            // From here on a failure is worth a message, as the user has asked for something;
            // offerFailed() tests this field before it shows the toast.
            run->enableChosen = true;
            permissionEvent(u"notification_enable_tapped"_s, run->source, std::nullopt, ordinal);
            if (!run->mounted() || !safePermissionSurface(run->context, run->canShow))
                return offerEnded(run);
            QPointer<NotificationCoordinator> guard(this);
            requestPermissionUnlocked(run->user, run->epoch, run->source, run->ordinal, [guard, run] {
                return guard && guard->safePermissionSurface(run->context, run->canShow);
            }).onFinished(this, [this, run](const SettingsResult &result) {
                if (!result)
                    return offerFailed(run);
                offerEnded(run);
            });
        });
}

void NotificationCoordinator::offerFailed(const std::shared_ptr<OfferRun> &run)
{
    const bool owner = permissionOwner(run->user, run->epoch);
    // The reservation is returned just for a sheet that was not shown, with its view still current
    // and its user still signed in. A sheet that was seen has used its turn even if a later step
    // failed.
    if (!run->shown && run->previous && run->mounted() && run->context->isRouteCurrent() && owner)
        (void)restorePermissionReservation(*run->user, run->moment, *run->previous);
    if (run->enableChosen && run->mounted() && owner)
        run->context->showErrorToast(enableFailedMessage);
    offerEnded(run);
}

void NotificationCoordinator::offerEnded(const std::shared_ptr<OfferRun> &run)
{
    // The flag is cleared before the result is resolved, so a caller that reacts to the result by
    // starting another flow is not refused.
    _permissionFlowActive = false;
    (void)refreshPermissionAccess();
    run->result.resolve(run->shown);
}

Future<Done> NotificationCoordinator::restorePermissionReservation(
    const QString &user, NotificationPermissionMoment moment, const NotificationPermissionPolicy &previous)
{
    return _deps.permission->store()
        .update(user,
                [moment, previous](const NotificationPermissionPolicy &p) {
                    NotificationPermissionPolicy q = p;
                    // Puts back just the mark of this offer's moment. Writing the whole earlier
                    // policy would undo changes that others have stored since.
                    if (moment == NotificationPermissionMoment::postOnboarding)
                        q.onboardingShown = previous.onboardingShown;
                    else
                        q.scheduleShown = previous.scheduleShown;
                    // The blocked visit is restored within the same visit only. Reserved in visit
                    // 3 and restored in visit 4, the field keeps its present value, since the
                    // earlier one belonged to a visit that is over.
                    if (p.visit == previous.visit)
                        q.blockedVisit = previous.blockedVisit;
                    return q;
                })
        .then(nullptr, [](const PolicyResult &) {});
}

Future<std::optional<NotificationPermissionDecision>>
NotificationCoordinator::showNotificationPermissionSheet(NotificationViewContext *context,
                                                         NotificationPermissionMoment moment,
                                                         std::function<void()> onShown)
{
    using Answer = std::optional<NotificationPermissionDecision>;
    // A view that is gone gives the same empty answer as a dismissed sheet.
    if (!context)
        return Future<Answer>::ready(std::nullopt);
    Promise<Answer> answer;
    context->showPermissionSheet(moment, std::move(onShown))
        .onFinished(this, [this, answer](const Answer &decision) {
            // The answer follows the sheet's exit.
            startTimer(keys::permissionSheetAnswerDelayMs, [answer, decision] { answer.resolve(decision); });
        });
    return answer.future();
}

// Asks the system for permission and brings registration and access state up to date with the
// answer. It does not touch _permissionFlowActive; its callers set the flag before and clear it
// after. The settings result is returned unchanged, errors included.
NotificationPermissionDependencies::Settings
NotificationCoordinator::requestPermissionUnlocked(const std::optional<QString> &user, quint64 epoch,
                                                   NotificationAccessSource source, int ordinal,
                                                   std::function<bool()> canRequest)
{
    using Settings = NotificationPermissionDependencies::Settings;
    Promise<SettingsResult> answer;
    settings().onFinished(this, [this, user, epoch, source, ordinal, canRequest,
                                 answer](const SettingsResult &read) {
        if (!read)
            return answer.resolve(read);
        // If the moment has passed, the settings as read are returned without a prompt. That is a
        // valid result and not an error, so callers have to look at the authorization itself.
        if (!permissionOwner(user, epoch) || _lifecycleState != NotificationLifecycle::resumed ||
            _updateFlowActive || _deps.permission->isAppLocked() || (canRequest && !canRequest()))
            return answer.resolve(read);
        // The system prompt is requested just while the user has not decided. With an existing
        // decision its value runs through the same steps below, which still refresh the
        // registration.
        const Settings requested = read.value() == NotificationAuthorization::notDetermined
                                       ? _deps.permission->requestPermission()
                                       : Settings::ready(read);
        requested.onFinished(this, [this, user, epoch, source, ordinal, answer](const SettingsResult &after) {
            if (!after || !permissionOwner(user, epoch))
                return answer.resolve(after);
            const NotificationAuthorization authorization = after.value();
            permissionEvent(
                u"notification_permission_result"_s, source, std::nullopt,
                {{u"authorization"_s, authorizationName(authorization)}, {u"ordinal"_s, ordinal}});
            const Future<Done> suppressed = authorization == NotificationAuthorization::notDetermined
                                                ? done()
                                                : suppressAutomaticOffers(*user);
            suppressed.onFinished(this, [this, user, epoch, authorization, after, answer](const Done &) {
                // The fresh authorization is handed over so that the registration does not depend
                // on what the push service reports at this moment. The token is not waited for
                // here.
                syncRegistration(false, authorization)
                    .onFinished(this, [this, user, epoch, after, answer](const PushRegistrationStatus &) {
                        if (!permissionOwner(user, epoch))
                            return answer.resolve(after);
                        refreshPermissionAccess().onFinished(
                            nullptr, [answer, after](const Done &) { answer.resolve(after); });
                    });
            });
        });
    });
    return answer.future();
}

NotificationPermissionDependencies::Settings NotificationCoordinator::requestPermission()
{
    // While another flow is active the current settings are returned without a prompt, so two
    // system dialogs cannot compete.
    if (!_deps.permission || _permissionFlowActive)
        return settings();
    _permissionFlowActive = true;
    return requestPermissionUnlocked(_deps.permission->currentUserId(), _signInEpoch,
                                     NotificationAccessSource::profile, 0, {})
        .then(this, [this](const SettingsResult &r) {
            _permissionFlowActive = false;
            return r;
        });
}

Future<Done> NotificationCoordinator::openSystemSettings()
{
    if (!_deps.permission)
        return done();
    permissionEvent(u"notification_settings_opened"_s, NotificationAccessSource::profile);
    return _deps.permission->openSettings();
}

// Handles the user's own wish to switch notifications on, from any of the access sources. The
// steps depend on what is in the way: a category that is off leads to the settings page, a refused
// permission to the system settings, and otherwise the permission is requested and delivery
// switched on.
Future<Done> NotificationCoordinator::enableNotifications(NotificationViewContext *context,
                                                          NotificationAccessSource source,
                                                          std::function<bool()> canShow)
{
    if (!_deps.permission || _permissionFlowActive)
        return done();
    _permissionFlowActive = true;
    const std::optional<QString> user = _deps.permission->currentUserId();
    const quint64 epoch = _signInEpoch;
    QPointer<NotificationViewContext> ctx(context);
    QPointer<NotificationCoordinator> self(this);
    // Holds the coordinator and the view weakly, because it is called from late continuations and
    // is also passed on as the canRequest test. The pointers are tested first, as the later
    // operands use them.
    const auto valid = [self, ctx, user, epoch, canShow] {
        return self && self->permissionOwner(user, epoch) && ctx && ctx->isShown() && ctx->isRouteCurrent() &&
               self->_lifecycleState == NotificationLifecycle::resumed &&
               !self->_deps.permission->isAppLocked() && !self->_updateFlowActive && (!canShow || canShow());
    };
    Promise<Done> finished;
    // The counterpart of offerEnded() for this flow: it releases the flag, refreshes the access
    // state and resolves the future. Each path has to end in it once, or later flows would be
    // refused.
    const auto end = [this, finished] {
        _permissionFlowActive = false;
        (void)refreshPermissionAccess();
        finished.resolve(Done{});
    };
    const auto fail = [ctx, valid, end] {
        // The toast needs a view that is still current and a user who is still the same; otherwise
        // the flow ends silently.
        if (valid())
            ctx->showErrorToast(enableFailedMessage);
        end();
    };
    if (!valid()) {
        end();
        return finished.future();
    }
    permissionEvent(u"notification_enable_tapped"_s, source, std::nullopt, {{u"ordinal"_s, 0}});
    if (!_deps.api) {
        fail();
        return finished.future();
    }
    _deps.api->getPreferences().onFinished(this, [=, this](const PreferencesResult &preferences) {
        if (!preferences)
            return fail();
        if (!valid())
            return end();
        // Permission would not help while the user's own category is off. Just the two sources
        // tied to a category are tested; the others go straight on to the system settings.
        const bool categoryOff =
            (source == NotificationAccessSource::slowResponse && !preferences->assistantResponses) ||
            (source == NotificationAccessSource::schedule && !preferences->schedulesAndActions);
        if (categoryOff) {
            // The flow ends right away and does not wait for the settings page to close. A
            // separate refresh runs when the page's future finishes, to take up whatever was
            // changed there.
            ctx->pushNamed(u"/notification-settings"_s).onFinished(this, [this](const Done &) {
                (void)refreshPermissionAccess();
            });
            return end();
        }
        settings().onFinished(this, [=, this](const SettingsResult &read) {
            if (!read)
                return fail();
            if (!valid())
                return end();
            // After a refusal requestPermissionUnlocked() would not prompt again, so the user is
            // taken to the system settings, where the decision can be changed. Delivery is not
            // switched on in this branch.
            if (isRefused(read.value())) {
                permissionEvent(u"notification_settings_opened"_s, source);
                _deps.permission->openSettings().onFinished(this, [end](const Done &) { end(); });
                return;
            }
            requestPermissionUnlocked(user, epoch, source, 0, valid)
                .onFinished(this, [=, this](const SettingsResult &after) {
                    if (!after)
                        return fail();
                    // A prompt answered with no, or left open, ends the flow without an error
                    // message: the request worked, and the answer was the user's choice.
                    if (!valid() || !isGranted(after.value()))
                        return end();
                    setDeliveryEnabled(true).onFinished(this,
                                                        [end](const PushRegistrationStatus &) { end(); });
                });
        });
    });
    return finished.future();
}

void NotificationCoordinator::dismissSlowResponseSuggestion()
{
    const std::optional<QString> user = _deps.permission ? _deps.permission->currentUserId() : std::nullopt;
    if (!user)
        return;
    // The dismissal is published before it is stored, so the suggestion disappears without waiting
    // for the store.
    NotificationAccessState next = _access;
    next.userId = user;
    next.inlineDismissed = true;
    publishAccess(next);
    (void)_deps.permission->store().update(*user, [](const NotificationPermissionPolicy &p) {
        NotificationPermissionPolicy q = p;
        // Storing the number of the visit instead of a plain flag makes the dismissal lapse by
        // itself: refreshPermissionAccess() compares it with the current visit.
        q.inlineDismissedVisit = p.visit;
        return q;
    });
    permissionEvent(u"notification_inline_dismissed"_s, NotificationAccessSource::slowResponse);
}

void NotificationCoordinator::recordNotificationActionShown(NotificationAccessSource source,
                                                            const QString &surfaceId)
{
    const QString user = _deps.permission ? _deps.permission->currentUserId().value_or(QString()) : QString();
    // The dedupe text joins user, source and surface, so an action that is redrawn on the same
    // surface is logged once, while another surface is logged separately.
    permissionEvent(u"notification_action_shown"_s, source,
                    user + u':' + accessSourceName(source) + u':' + surfaceId);
}

} // namespace osvara::notifications
