#include "feature/profile/model/profile_network_service.h"

#include "core/network/handle_error.h"
#include "feature/profile/model/profile_network_keys.h"

using namespace Qt::StringLiterals;
using namespace osvara::core;
using osvara::chat::EnvelopeOutcome;
using osvara::chat::RestFailure;

namespace osvara::profile {
namespace {

const QString arrow = u" ::::====> "_s;

QString errorLine(const QString &what)
{
    return u" Error "_s + what + u" ::::=====> "_s;
}

} // namespace

ProfileNetworkService::ProfileNetworkService(QentLogger logger,
                                             std::shared_ptr<ProfileNetworkRepository> repository)
    : _logger(std::move(logger)), _repository(std::move(repository))
{}

Future<ProfileResult> ProfileNetworkService::guarded(Future<EnvelopeOutcome> call, const QString &line) const
{
    const QentLogger logger = _logger;
    return call.then(nullptr, [logger, line](const EnvelopeOutcome &outcome) -> ProfileResult {
        if (outcome)
            return outcome.value();
        const RestFailure &failure = outcome.error();
        if (!failure.httpError)
            return unexpected(failure.other); // an unreadable reply or a refused id
        if (!line.isEmpty())
            logger.error(line + failure.httpError->message);
        auto mapped = QentAppException::handleError(*failure.httpError);
        if (!mapped)
            return unexpected(mapped.error());
        return std::optional<ServerResponse>(mapped.value());
    });
}

Future<ProfileResult> ProfileNetworkService::getDeviceSessions()
{
    _logger.info(arrow + u"fetching Device Sessions"_s);
    return guarded(_repository->getDeviceSessions(), errorLine(u"fetching device sessions"_s));
}

Future<ProfileResult> ProfileNetworkService::revokeDeviceSession(const QString &sessionId)
{
    _logger.info(arrow + u"revoking Device Session: "_s + sessionId);
    return guarded(_repository->revokeDeviceSession(sessionId), errorLine(u"revoking device session"_s));
}

Future<ProfileResult> ProfileNetworkService::getRuntimeTarget()
{
    _logger.info(arrow + u"fetching runtime target"_s);
    return guarded(_repository->getRuntimeTarget(), errorLine(u"fetching runtime target"_s));
}

Future<ProfileResult> ProfileNetworkService::setRuntimeTarget()
{
    _logger.info(arrow + u"setting runtime target: "_s + netkeys::cloudTarget);
    return guarded(_repository->setRuntimeTarget(), errorLine(u"setting runtime target"_s));
}

Future<ProfileResult> ProfileNetworkService::registerHostedRuntime(const QString &runtimeId,
                                                                   const QString &token, const QString &wsUrl)
{
    // The token is a secret: the line names the runtime only.
    _logger.info(arrow + u"registering hosted runtime: "_s + runtimeId.trimmed());
    return guarded(_repository->registerHostedRuntime(runtimeId, token, wsUrl),
                   errorLine(u"registering hosted runtime"_s));
}

Future<ProfileResult> ProfileNetworkService::unregisterHostedRuntime()
{
    _logger.info(arrow + u"unregistering hosted runtime"_s);
    return guarded(_repository->unregisterHostedRuntime(), errorLine(u"unregistering hosted runtime"_s));
}

Future<ProfileResult> ProfileNetworkService::deleteAccount()
{
    _logger.info(arrow + u"deleting account"_s);
    return guarded(_repository->deleteAccount(), errorLine(u"deleting account"_s));
}

Future<ProfileResult> ProfileNetworkService::getOnboardingStatus(int timeoutMs)
{
    return guarded(_repository->getOnboardingStatus(timeoutMs), {});
}

Future<ProfileResult> ProfileNetworkService::getOnboardingConfig()
{
    return guarded(_repository->getOnboardingConfig(), u" Error fetching onboarding config: "_s);
}

Future<ProfileResult> ProfileNetworkService::getOnboardingTimezones(const std::optional<QString> &query)
{
    _logger.info(arrow + u"fetching onboarding timezones"_s);
    return guarded(_repository->getOnboardingTimezones(query), errorLine(u"fetching onboarding timezones"_s));
}

Future<ProfileResult> ProfileNetworkService::saveOnboardingDraft(const OnboardingAnswers &answers)
{
    return guarded(_repository->saveOnboardingDraft(answers), u"Error saving onboarding draft: "_s);
}

Future<ProfileResult> ProfileNetworkService::completeOnboarding(const OnboardingAnswers &answers)
{
    _logger.info(arrow + u"completing onboarding"_s);
    return guarded(_repository->completeOnboarding(answers), errorLine(u"completing onboarding"_s));
}

Future<ProfileResult> ProfileNetworkService::retryOnboardingFinalization(int timeoutMs)
{
    return guarded(_repository->retryOnboardingFinalization(timeoutMs), {});
}

Future<ProfileResult> ProfileNetworkService::getProductEducation()
{
    return guarded(_repository->getProductEducation(), u" Error fetching product education: "_s);
}

Future<ProfileResult> ProfileNetworkService::updateProductEducation(const QString &action,
                                                                    const std::optional<QString> &lessonId,
                                                                    const std::optional<QString> &tipId)
{
    return guarded(_repository->updateProductEducation(action, lessonId, tipId),
                   u" Error updating product education: "_s);
}

} // namespace osvara::profile
