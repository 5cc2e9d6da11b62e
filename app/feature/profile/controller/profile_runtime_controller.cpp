/*
 * Moves one ProfileRuntimeUiState through network calls: a request raises its busy flag, and its
 * reply builds the next state from the current one. A reply changes the target only after
 * acceptedPayload finds it successful and parseTarget knows the name in it. Requests remember
 * _generation, and a reply is dropped when resetState has raised that number in the meantime. The
 * page's actions sit on top: useCloud, toggleHosted and submitHostedSheet add the success toast
 * and keep their run in _action, while the error toast comes from acceptedPayload.
 */
#include "feature/profile/controller/profile_runtime_controller.h"

#include "feature/profile/controller/profile_toasts.h"
#include "feature/profile/model/profile_json_text.h"

using namespace Qt::StringLiterals;

namespace osvara::profile {

using core::Done;
using core::Future;

ProfileRuntimeController::ProfileRuntimeController(std::shared_ptr<ProfileNetworkService> profile,
                                                   ProfileToasts toasts, QObject *parent)
    : QObject(parent), _profile(std::move(profile)), _toasts(std::move(toasts))
{}

void ProfileRuntimeController::setState(ProfileRuntimeUiState next)
{
    // An equal state emits nothing, so QML bindings do not run again for a write that changes
    // nothing.
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void ProfileRuntimeController::resetState()
{
    // Replies to requests sent before this point hold the old number and are dropped, so they
    // cannot write into the fresh state.
    ++_generation;
    // With the running save forgotten, the next switch to the cloud sends its own request instead
    // of sharing a result that belongs to the state before the reset.
    _savingCloud.reset();
    setState(ProfileRuntimeUiState{});
}

QJsonObject ProfileRuntimeController::payloadOf(const ProfileResult &reply)
{
    if (!reply.hasValue() || !reply.value())
        return {};
    const QJsonObject envelope = reply.value()->json();
    const QJsonValue data = envelope.value(u"data"_s);
    // Accepts both shapes: {"data":{"target":"cloud"}} gives the inner object, and
    // {"target":"cloud"} gives the envelope itself. A "data" that is null or not an object also
    // falls back to the envelope.
    return data.isObject() ? data.toObject() : envelope;
}

std::optional<QString> ProfileRuntimeController::parseTarget(const QJsonValue &value)
{
    // The text " Hosted " becomes "hosted"; any word but the two known ones gives none, which
    // callers treat as a failed change.
    const QString target = jsonText(value).trimmed().toLower();
    if (target == u"hosted"_s || target == u"cloud"_s)
        return target;
    return std::nullopt;
}

std::optional<QString> ProfileRuntimeController::hostedRuntimeIdOf(const QJsonObject &payload)
{
    const QJsonValue hosted = payload.value(u"hosted"_s);
    if (!hosted.isObject())
        return std::nullopt;
    const QString id = jsonText(hosted.toObject().value(u"runtimeId"_s)).trimmed();
    // A blank id counts as no id, so a present hostedRuntimeId is never empty.
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

std::optional<QJsonObject> ProfileRuntimeController::acceptedPayload(const ProfileResult &reply,
                                                                     bool toast) const
{
    // A thrown failure reaches no toast; an unsuccessful reply shows the server's words.
    if (!reply.hasValue())
        return std::nullopt;
    if (!reply.value() || !reply.value()->isSuccess()) {
        if (toast) {
            // Without a reply object, or without a message from the server, the general text
            // stands in.
            const auto message = reply.value() ? reply.value()->serverMessage() : std::nullopt;
            _toasts.error(message.value_or(u"Please Try Again"_s));
        }
        return std::nullopt;
    }
    return payloadOf(reply);
}

Future<Done> ProfileRuntimeController::load()
{
    // Callers get a finished future here, so they can chain on it whether or not a request was
    // sent.
    if (_state.isLoading || _state.isLoaded || !_profile)
        return Future<Done>::ready(Done{});
    ProfileRuntimeUiState loading = _state;
    loading.isLoading = true;
    setState(loading);
    const int generation = _generation;
    return _profile->getRuntimeTarget().then(this, [this, generation](const ProfileResult &reply) {
        if (generation != _generation)
            return Done{};
        // Copied when the reply arrives, not when the request left, so a flag or error set by
        // another action in between survives.
        ProfileRuntimeUiState next = _state;
        next.isLoading = false;
        if (const auto payload = acceptedPayload(reply, false)) {
            // If the read fails or names an unknown target, isLoaded stays false and the next
            // viewShown tries again.
            if (const auto target = parseTarget(payload->value(u"target"_s))) {
                next.target = *target;
                next.isLoaded = true;
                next.hostedRuntimeId = hostedRuntimeIdOf(*payload);
            }
        }
        setState(next);
        return Done{};
    });
}

Future<bool> ProfileRuntimeController::useCloudRuntime()
{
    // A tap while a save runs answers that save's own result.
    if (_savingCloud)
        return *_savingCloud;
    // Nothing needs sending when the target is already the cloud, and the caller still gets true.
    if (_state.target == u"cloud"_s || !_profile)
        return Future<bool>::ready(true);
    ProfileRuntimeUiState saving = _state;
    saving.isSavingTarget = true;
    setState(saving);
    const int generation = _generation;
    Future<bool> result =
        _profile->setRuntimeTarget().then(this, [this, generation](const ProfileResult &reply) {
            // Returns before touching _savingCloud, which may already hold a newer save started
            // after the reset.
            if (generation != _generation)
                return false;
            // The save is over, so a later tap must start a new request rather than receive this
            // finished result.
            _savingCloud.reset();
            ProfileRuntimeUiState next = _state;
            next.isSavingTarget = false;
            const auto payload = acceptedPayload(reply, true);
            const auto target = payload ? parseTarget(payload->value(u"target"_s)) : std::nullopt;
            // The target comes from the reply, not from the request: if the server answers
            // "hosted", the state says hosted and the result is still true.
            if (target) {
                next.target = *target;
                next.isLoaded = true;
            }
            setState(next);
            return target.has_value();
        });
    // If the reply was handled before then() returned, the handler has already cleared
    // _savingCloud. Storing the finished future now would make every later call return that old
    // result until a reset.
    if (!result.isFinished())
        _savingCloud = result;
    return result;
}

Future<bool> ProfileRuntimeController::connectHostedRuntime(const QString &runtimeId, const QString &token,
                                                            const QString &wsUrl)
{
    // Unlike the cloud switch, a second call while one runs does not share its result: it gets
    // false at once and sends nothing.
    if (_state.isConnectingHosted || !_profile)
        return Future<bool>::ready(false);
    ProfileRuntimeUiState busy = _state;
    busy.isConnectingHosted = true;
    setState(busy);
    const int generation = _generation;
    return _profile->registerHostedRuntime(runtimeId, token, wsUrl)
        .then(this, [this, generation](const ProfileResult &reply) {
            if (generation != _generation)
                return false;
            ProfileRuntimeUiState next = _state;
            next.isConnectingHosted = false;
            const auto payload = acceptedPayload(reply, true);
            const auto target = payload ? parseTarget(payload->value(u"target"_s)) : std::nullopt;
            if (target) {
                next.target = *target;
                next.isLoaded = true;
                // Replaced even when the reply has no id, so an id from an earlier connection does
                // not stay beside the new target.
                next.hostedRuntimeId = hostedRuntimeIdOf(*payload);
            }
            setState(next);
            return target.has_value();
        });
}

Future<bool> ProfileRuntimeController::disconnectHostedRuntime()
{
    if (_state.isDisconnectingHosted || !_profile)
        return Future<bool>::ready(false);
    ProfileRuntimeUiState busy = _state;
    busy.isDisconnectingHosted = true;
    setState(busy);
    const int generation = _generation;
    return _profile->unregisterHostedRuntime().then(this, [this, generation](const ProfileResult &reply) {
        if (generation != _generation)
            return false;
        ProfileRuntimeUiState next = _state;
        next.isDisconnectingHosted = false;
        const auto payload = acceptedPayload(reply, true);
        const auto target = payload ? parseTarget(payload->value(u"target"_s)) : std::nullopt;
        if (target) {
            next.target = *target;
            next.isLoaded = true;
            // The id belonged to the connection just removed, so it is cleared without looking at
            // the reply.
            next.hostedRuntimeId.reset();
        }
        setState(next);
        return target.has_value();
    });
}

void ProfileRuntimeController::viewShown()
{
    _shown = true;
    // After the page's own start-up work.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again because the page may have closed between the queued call and this
            // moment; then no read is sent.
            if (_shown)
                (void)load();
        },
        Qt::QueuedConnection);
}

void ProfileRuntimeController::viewClosed()
{
    _shown = false;
}

void ProfileRuntimeController::useCloud()
{
    _action = useCloudRuntime().then(this, [this](const bool &ok) {
        // A false result shows nothing here, since acceptedPayload has already shown the error for
        // an unsuccessful reply.
        if (ok)
            _toasts.success(u"Runtime set to Osvara Cloud"_s);
        return Done{};
    });
}

void ProfileRuntimeController::toggleHosted(bool on)
{
    if (on) {
        ProfileRuntimeUiState next = _state;
        // Cleared before the request signal, so the sheet does not open with the error of an
        // earlier attempt.
        next.hostedSheetError.clear();
        setState(next);
        emit hostedSheetRequested();
        return;
    }
    _action = disconnectHostedRuntime().then(this, [this](const bool &ok) {
        if (ok)
            _toasts.success(u"Self-hosted runtime disconnected. Using cloud."_s);
        return Done{};
    });
}

void ProfileRuntimeController::cancelHostedSheet()
{
    ProfileRuntimeUiState next = _state;
    next.hostedSheetError.clear();
    setState(next);
    emit hostedSheetCloseRequested();
}

std::optional<HostedRuntimeInput>
ProfileRuntimeController::inputOf(const QString &wsUrl, const QString &token, const QString &runtimeId)
{
    const QString url = wsUrl.trimmed();
    // Only the address is required; token and runtime id may be empty after trimming.
    if (url.isEmpty())
        return std::nullopt;
    return HostedRuntimeInput{url, token.trimmed(), runtimeId.trimmed()};
}

void ProfileRuntimeController::submitHostedSheet(const QString &wsUrl, const QString &token,
                                                 const QString &runtimeId)
{
    const auto input = inputOf(wsUrl, token, runtimeId);
    if (!input) {
        ProfileRuntimeUiState next = _state;
        // The same text goes to the sheet's error line and to a toast, and returning without the
        // close signal keeps the sheet open for another try.
        next.hostedSheetError = u"Runtime URL is required"_s;
        setState(next);
        _toasts.error(u"Runtime URL is required"_s);
        return;
    }
    ProfileRuntimeUiState next = _state;
    next.hostedSheetError.clear();
    setState(next);
    // The sheet closes before the connection is tried, so the outcome is told by toast and not on
    // the sheet.
    emit hostedSheetCloseRequested();
    // Once the page is gone, no connection is started.
    if (!_shown)
        return;
    // The argument order is the reverse of the sheet's: id, token, address. All three are QString,
    // so the compiler would not notice a swap.
    _action =
        connectHostedRuntime(input->runtimeId, input->token, input->wsUrl).then(this, [this](const bool &ok) {
            if (ok)
                _toasts.success(u"Self-hosted runtime connected"_s);
            return Done{};
        });
}

} // namespace osvara::profile
