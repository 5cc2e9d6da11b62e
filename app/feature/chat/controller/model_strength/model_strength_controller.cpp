/*
 * Keeps one state value that is replaced as a whole: each step copies it, changes the copy and
 * hands it to setState. Loading shows the stored strength, then lets the server's options and
 * selection replace it. Updating shows and stores the choice before the server answers, then
 * stores what the answer settles. Both requests remember the generation and user they started
 * under, and stillOwner drops replies that arrive after either changed. Storage, requests and
 * toasts come in as functions, and a missing one skips its step.
 */
#include "feature/chat/controller/model_strength/model_strength_controller.h"

#include "core/storage/key_value_access.h"
#include "core/toast/qent_toast.h"

#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

const QString storageKey = u"chat_model_strength_v1"_s;
// The order counts: the fallback lists and resolveAvailableStrengths follow it. A new strength
// also needs a branch in normalizeStrength, labelOf and descriptionOf, or it is treated as basic
// there.
const QStringList allStrengths{u"basic"_s, u"medium"_s, u"high"_s};

// Takes the object under data when there is one, otherwise the whole body, so both reply shapes
// can be read alike.
QJsonObject payloadOf(const core::ServerResponse &reply)
{
    return reply.data().isObject() ? reply.data().toObject() : reply.json();
}

// The failure's text for the toast; empty for a success.
std::optional<QString> failureOf(const RestResult &result)
{
    // Three layers can fail: the request itself, a missing response, and a response that reports
    // no success. A blank request error gives the fallback text as well.
    const QString fallback = u"Please Try Again"_s;
    if (!result)
        return result.error().message.trimmed().isEmpty() ? fallback : result.error().message;
    if (!result.value())
        return fallback;
    if (!result.value()->isSuccess())
        return result.value()->serverMessage().value_or(fallback);
    return std::nullopt;
}

} // namespace

QStringList ModelStrengthUiState::options() const
{
    // Unknown names are dropped and the result is never empty, which selectedLabel relies on when
    // it takes the first row.
    QStringList out;
    for (const QString &s : availableStrengths)
        if (allStrengths.contains(s))
            out.append(s);
    return out.isEmpty() ? allStrengths : out;
}

QString ModelStrengthUiState::selectedLabel() const
{
    const QStringList rows = options();
    return ModelStrengthController::labelOf(rows.contains(selected) ? selected : rows.first());
}

ModelStrengthController::Services ModelStrengthController::forApplication(MessageNetworkService &messages,
                                                                          std::function<QString()> userId)
{
    // messages is captured by reference and must outlive the returned functions. userId is asked
    // at each read and write, so the stored value belongs to whoever is signed in at that moment.
    Services s;
    s.fetchOptions = [&messages] { return messages.getModelStrengthOptions(); };
    s.update = [&messages](const QString &strength) { return messages.updateModelStrength(strength); };
    const core::KeyValueAccess storage = core::KeyValueAccess::app();
    s.readStored = [storage, userId] {
        return storage.ownedBy(userId ? userId() : QString()).read(storageKey);
    };
    s.store = [storage, userId](const QString &strength) {
        storage.ownedBy(userId ? userId() : QString()).write(storageKey, strength);
    };
    s.showError = [](const QString &message) { core::QentToast::showError(message); };
    s.userId = std::move(userId);
    return s;
}

ModelStrengthController::ModelStrengthController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{}

QString ModelStrengthController::normalizeStrength(const QString &value)
{
    const QString s = value.trimmed().toLower();
    return s == u"medium"_s || s == u"high"_s ? s : u"basic"_s;
}

QStringList ModelStrengthController::resolveAvailableStrengths(const QJsonValue &options)
{
    if (!options.isObject())
        return allStrengths;
    // Only the keys matter, not their values: {"high": false, "basic": null} gives basic, high.
    const QJsonObject map = options.toObject();
    QStringList out;
    for (const QString &s : allStrengths)
        if (map.contains(s))
            out.append(s);
    return out.isEmpty() ? allStrengths : out;
}

QString ModelStrengthController::labelOf(const QString &strength)
{
    if (strength == u"medium"_s)
        return u"Osvara Medium"_s;
    if (strength == u"high"_s)
        return u"Osvara High"_s;
    return u"Osvara Basic"_s;
}

QString ModelStrengthController::descriptionOf(const QString &strength)
{
    if (strength == u"medium"_s)
        return u"Balanced speed and deeper reasoning"_s;
    if (strength == u"high"_s)
        return u"Best for longer and harder tasks"_s;
    return u"Fast answers for everyday chats"_s;
}

void ModelStrengthController::setState(ModelStrengthUiState next)
{
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

QString ModelStrengthController::currentUser() const
{
    return _services.userId ? _services.userId().trimmed() : QString();
}

bool ModelStrengthController::stillOwner(quint64 generation, const QString &user) const
{
    // The generation catches a logout followed by the same user signing in again; the user check
    // catches a switch that did not go through invalidateUserScope.
    return generation == _generation && currentUser() == user;
}

void ModelStrengthController::invalidateUserScope()
{
    // Raised before the state is published, so a load started from stateChanged already belongs to
    // the new generation.
    ++_generation;
    setState(ModelStrengthUiState{});
}

void ModelStrengthController::load()
{
    (void)loadNow();
}

core::Future<core::Done> ModelStrengthController::loadNow()
{
    if (_state.isLoading || _state.isLoaded)
        return core::Future<core::Done>::ready(core::Done{});
    ModelStrengthUiState next = _state;
    next.selected =
        normalizeStrength(_services.readStored ? _services.readStored().value_or(QString()) : QString());
    // Published before the request starts, so a second call returns at the check above instead of
    // fetching again.
    next.isLoading = true;
    setState(std::move(next));
    if (!_services.fetchOptions) {
        ModelStrengthUiState failed = _state;
        failed.isLoading = false;
        setState(std::move(failed));
        return core::Future<core::Done>::ready(core::Done{});
    }
    QPointer<ModelStrengthController> self(this);
    const quint64 generation = _generation;
    const QString user = currentUser();
    return _services.fetchOptions().then(this, [self, generation, user](const RestResult &result) {
        if (!self || !self->stillOwner(generation, user))
            return;
        ModelStrengthUiState after = self->_state;
        after.isLoading = false;
        if (failureOf(result)) {
            after.isLoaded = false; // silent: the stored strength stays, the next load tries again
            self->setState(std::move(after));
            return;
        }
        const QJsonObject payload = payloadOf(*result.value());
        after.availableStrengths = resolveAvailableStrengths(payload.value(u"options"_s));
        const QString wanted = normalizeStrength(payload.value(u"selected"_s).toString());
        // With the options medium and high and a selection of "ultra", wanted becomes basic, which
        // is not offered, so medium is chosen.
        after.selected =
            after.availableStrengths.contains(wanted) ? wanted : after.availableStrengths.first();
        after.isLoaded = true;
        self->setState(after);
        if (self->_services.store)
            self->_services.store(after.selected);
    });
}

void ModelStrengthController::updateSelection(const QString &strength)
{
    (void)updateSelectionNow(strength);
}

core::Future<core::Done> ModelStrengthController::updateSelectionNow(const QString &strength)
{
    const QString wanted = normalizeStrength(strength);
    // One change at a time: a choice made while another is on its way is dropped, not queued.
    if (_state.isUpdating || wanted == _state.selected || !_services.update)
        return core::Future<core::Done>::ready(core::Done{});
    const QString previous = _state.selected;
    ModelStrengthUiState next = _state;
    next.selected = wanted;
    next.isUpdating = true;
    setState(std::move(next));
    if (_services.store)
        _services.store(wanted);
    QPointer<ModelStrengthController> self(this);
    const quint64 generation = _generation;
    const QString user = currentUser();
    return _services.update(wanted).then(this, [self, previous, generation, user](const RestResult &result) {
        if (!self || !self->stillOwner(generation, user))
            return;
        QString selected;
        if (const auto failure = failureOf(result)) {
            if (self->_services.showError)
                self->_services.showError(*failure);
            selected = previous;
        } else {
            // The server's value wins over the one asked for: high sent and medium answered leaves
            // medium.
            selected = normalizeStrength(payloadOf(*result.value()).value(u"modelStrength"_s).toString());
        }
        // Starts from the state as it is now, since a load may have brought new options meanwhile.
        ModelStrengthUiState after = self->_state;
        after.selected = selected;
        after.isUpdating = false;
        self->setState(std::move(after));
        // Overwrites the value stored before the request, so storage ends with the same strength
        // as the state, accepted or refused.
        if (self->_services.store)
            self->_services.store(selected);
    });
}

} // namespace osvara::chat
