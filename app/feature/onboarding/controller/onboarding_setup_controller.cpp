/*
 * Holds the state shared by the setup and changes it as user actions, REST replies and socket
 * events arrive. A change copies _state, edits the copy and passes it to setState, which emits
 * only when something differs. Asynchronous replies start from the _state of the moment they
 * arrive, so changes made while waiting survive. Step moves are refused while a completion is
 * being submitted. bindProvisioningProgress and unbindProvisioningProgress pair up around one
 * socket handler, and the destructor unbinds it if it is still bound.
 */
#include "feature/onboarding/controller/onboarding_setup_controller.h"

#include "feature/onboarding/controller/onboarding_payload.h"
#include "feature/onboarding/model/onboarding_keys.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using osvara::core::Done;
using osvara::core::Future;
using osvara::profile::ProfileResult;

namespace osvara::onboarding {
namespace {

const QString progressHandlerName = u"onboarding-setup-progress"_s;

// The reply when the call succeeded with a body and a success flag.
std::optional<core::ServerResponse> successful(const ProfileResult &r)
{
    // A call that ended without an error may still carry no response, so the body is tested before
    // it is read.
    if (!r.hasValue() || !r.value() || !r.value()->isSuccess())
        return std::nullopt;
    return *r.value();
}

QStringList firstSuggestions(const QStringList &zones)
{
    return zones.mid(0, OnboardingSetupController::suggestionLimit);
}

} // namespace

OnboardingSetupController::OnboardingSetupController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{}

OnboardingSetupController::~OnboardingSetupController()
{
    unbindProvisioningProgress();
}

void OnboardingSetupController::setState(OnboardingSetupUiState next)
{
    // Comparing first keeps repeated progress events or clamped moves from waking listeners for
    // nothing.
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

Future<Done> OnboardingSetupController::initialize()
{
    OnboardingSetupUiState s = _state;
    s.step = 0;
    s.submitting = false;
    s.loadingTimezones = true;
    s.loadingConfig = true;
    setState(s);
    // Without a profile client the flags are lowered again at once, so nothing waits on a load
    // that does not start.
    if (!_services.profile) {
        s.loadingTimezones = false;
        s.loadingConfig = false;
        setState(s);
        return Future<Done>::ready(Done{});
    }
    std::vector<Future<ProfileResult>> calls{_services.profile->getOnboardingTimezones(),
                                             _services.profile->getOnboardingConfig()};
    // Results are read in the order of the calls vector: time zones at 0, configuration at 1.
    return core::whenAll(std::move(calls)).then(this, [this](const std::vector<ProfileResult> &results) {
        OnboardingSetupUiState next = _state;
        next.loadingTimezones = false;
        next.loadingConfig = false;
        const auto zonesReply = successful(results.at(0));
        const auto configReply = successful(results.at(1));
        if (zonesReply && configReply) {
            const QJsonObject config = onboardingPayload(*configReply);
            const QJsonValue version = config.value(u"catalogVersion"_s);
            // A version of another kind, such as a string, makes the whole load count as
            // unreadable, so the zones are not adopted either.
            if (version.isUndefined() || version.isNull() || version.isDouble()) {
                const QStringList zones = timezoneList(onboardingPayload(*zonesReply));
                next.timezones = zones;
                next.timezoneSuggestions = firstSuggestions(zones);
                // An absent or null version means 1. Rounding and clamping keep the conversion to
                // int in range: 2.6 gives 3 and 1e12 gives 2000000000.
                next.catalogVersion =
                    version.isDouble() ? int(std::clamp(std::round(version.toDouble()), -2.0e9, 2.0e9)) : 1;
            }
        }
        setState(next);
    });
}

void OnboardingSetupController::goToStep(int position, int total)
{
    if (_state.submitting || total <= 0)
        return;
    OnboardingSetupUiState s = _state;
    // With a total of 12, position 15 lands on 11 and -1 on 0.
    s.step = std::clamp(position, 0, total - 1);
    setState(s);
}

void OnboardingSetupController::nextStep(int total)
{
    if (_state.submitting || _state.step >= total - 1)
        return;
    OnboardingSetupUiState s = _state;
    s.step += 1;
    setState(s);
}

void OnboardingSetupController::previousStep()
{
    if (_state.submitting || _state.step <= 0)
        return;
    OnboardingSetupUiState s = _state;
    s.step -= 1;
    setState(s);
}

std::optional<OnboardingVisualContext> OnboardingSetupController::selectLocalGoal(const QString &category)
{
    auto context = OsvaraOnboardingCatalog::visualContext(_state.catalogVersion, category);
    if (context) {
        OnboardingSetupUiState s = _state;
        s.visualContext = context;
        setState(s);
    }
    return context;
}

bool OnboardingSetupController::isSupportedTimezone(const QString &text) const
{
    // Compared trimmed and in lower case, so " europe/paris " matches Europe/Paris.
    const QString wanted = text.trimmed().toLower();
    if (wanted.isEmpty())
        return false;
    const auto listed = [&wanted](const QStringList &zones) {
        return std::any_of(zones.begin(), zones.end(),
                           [&wanted](const QString &z) { return z.toLower() == wanted; });
    };
    return listed(_state.timezones) || listed(_state.timezoneSuggestions);
}

void OnboardingSetupController::selectTimezone(const QString &text)
{
    const QString zone = text.trimmed();
    if (zone.isEmpty())
        return;
    OnboardingSetupUiState s = _state;
    // Adding an unlisted zone makes isSupportedTimezone accept it until a load replaces the list.
    if (!s.timezones.contains(zone, Qt::CaseInsensitive))
        s.timezones << zone;
    s.timezoneSuggestions = {zone};
    s.searchingTimezones = false;
    setState(s);
}

Future<Done> OnboardingSetupController::searchTimezones(const QString &query)
{
    const QString q = query.trimmed();
    // Counted up even for an empty query, so the reply to an earlier search cannot refill
    // suggestions that were just cleared.
    const int generation = ++_searchGeneration;
    OnboardingSetupUiState s = _state;
    if (q.isEmpty() || !_services.profile) {
        s.searchingTimezones = false;
        s.timezoneSuggestions.clear();
        setState(s);
        return Future<Done>::ready(Done{});
    }
    s.searchingTimezones = true;
    setState(s);
    return _services.profile->getOnboardingTimezones(q).then(
        this, [this, generation](const ProfileResult &r) {
            // If searches 4 and 5 overlap, the reply to 4 finds the counter at 5 and is dropped,
            // whichever arrives first.
            if (generation != _searchGeneration)
                return; // a later search or selection owns the suggestions
            OnboardingSetupUiState next = _state;
            next.searchingTimezones = false;
            const auto reply = successful(r);
            next.timezoneSuggestions =
                reply ? firstSuggestions(timezoneList(onboardingPayload(*reply))) : QStringList();
            setState(next);
        });
}

Future<ProfileResult>
OnboardingSetupController::saveOnboardingDraft(const profile::OnboardingAnswers &answers)
{
    // The result has a value but no response inside, so callers must test both.
    if (!_services.profile)
        return Future<ProfileResult>::ready(std::optional<core::ServerResponse>());
    return _services.profile->saveOnboardingDraft(answers);
}

Future<ProfileResult> OnboardingSetupController::completeOnboarding(const profile::OnboardingAnswers &answers)
{
    OnboardingSetupUiState s = _state;
    s.submitting = true;
    // The texts go back to the saving stage on each attempt, so a retry does not open with the
    // last progress message of the one before.
    s.submittingPhase = OnboardingSetupUiState::startedPhase;
    s.submittingStage = OnboardingSetupUiState::savingProfileStage;
    s.submittingTitle = OnboardingSetupUiState::savingTitle;
    s.submittingDescription = OnboardingSetupUiState::savingDescription;
    setState(s);
    if (!_services.profile) {
        s.submitting = false;
        setState(s);
        return Future<ProfileResult>::ready(std::optional<core::ServerResponse>());
    }
    QPointer<OnboardingSetupController> self(this);
    // No context object is given, and the guarded pointer covers only the state change, so the
    // reply is passed on even when this controller is gone.
    return _services.profile->completeOnboarding(answers).then(nullptr, [self](const ProfileResult &r) {
        if (self) {
            OnboardingSetupUiState next = self->_state;
            next.submitting = false;
            self->setState(next);
        }
        return r;
    });
}

Future<Done> OnboardingSetupController::bindProvisioningProgress()
{
    OnboardingProgressSocket *socket = _services.socket;
    if (!socket)
        return Future<Done>::ready(Done{});
    // The handler goes on before any connect below, so events sent right after the connection
    // comes up find it in place.
    if (!_progressBound) {
        QPointer<OnboardingSetupController> self(this);
        socket->onSocketEvent(keys::progressEvent, this, progressHandlerName, [self](const QJsonValue &data) {
            if (self)
                self->onProgress(data);
        });
        _progressBound = true;
    }
    if (socket->isUpOrComingUp())
        return Future<Done>::ready(Done{});
    // A stored token connects at once; refreshToken is only asked when that token is missing or
    // blank.
    const auto token = _services.token ? _services.token() : std::nullopt;
    if (token && !token->trimmed().isEmpty()) {
        connectWith(token);
        return Future<Done>::ready(Done{});
    }
    if (!_services.refreshToken)
        return Future<Done>::ready(Done{});
    return _services.refreshToken().then(
        this, [this](const std::optional<QString> &refreshed) { connectWith(refreshed); });
}

void OnboardingSetupController::connectWith(const std::optional<QString> &token)
{
    const QString trimmed = token.value_or(QString()).trimmed();
    // A blank token after a refresh ends the attempt quietly; a missing device id does not, and
    // goes out as empty text.
    if (trimmed.isEmpty() || !_services.socket)
        return;
    const QString device =
        (_services.deviceId ? _services.deviceId() : std::nullopt).value_or(QString()).trimmed();
    // A failed connect is left to the chat's reconnect loop.
    (void)_services.socket->connect(device, trimmed, _services.address);
}

void OnboardingSetupController::unbindProvisioningProgress()
{
    if (!_progressBound)
        return;
    // Owner and name must be the same pair used when binding, as they identify the handler.
    if (_services.socket)
        _services.socket->offSocketEvent(keys::progressEvent, this, progressHandlerName);
    _progressBound = false;
}

void OnboardingSetupController::onProgress(const QJsonValue &data)
{
    const QJsonObject payload = onboardingPayload(data);
    const QString phase = payloadText(payload, u"phase"_s);
    const QString stage = payloadText(payload, u"stage"_s);
    const QString title = payloadText(payload, u"title"_s);
    const QString description = payloadText(payload, u"description"_s);
    // All four texts are needed, so a partial event cannot mix its stage with the title of an
    // older one.
    if (phase.isEmpty() || stage.isEmpty() || title.isEmpty() || description.isEmpty())
        return;
    OnboardingSetupUiState s = _state;
    s.submittingPhase = phase;
    s.submittingStage = stage;
    s.submittingTitle = title;
    s.submittingDescription = description;
    setState(s);
}

} // namespace osvara::onboarding
