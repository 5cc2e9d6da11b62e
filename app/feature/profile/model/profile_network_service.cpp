/*
 * Turns each profile operation into one repository call whose outcome is passed through guarded,
 * which is where failures are mapped and logged. The methods that write a request line do so
 * before they ask the repository, so the log shows the attempt even when the call then fails. Each
 * method also picks the text that leads its failure in the log, or an empty text for none. The
 * logger and the repository are the only state, set once in the constructor; the repository is
 * used without a null check, so it must be present.
 */
#include "feature/profile/model/profile_network_service.h"

#include "core/network/rest_call.h"
#include "feature/profile/model/profile_network_keys.h"

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::profile {

ProfileNetworkService::ProfileNetworkService(QentLogger logger,
                                             std::shared_ptr<ProfileNetworkRepository> repository)
    : _logger(std::move(logger)), _repository(std::move(repository))
{}

// Takes the future over from the caller, who must not use it afterwards. The result type changes
// here from the raw envelope outcome to a ProfileResult, so an operation that returned the
// repository's future directly would skip the mapping and the error line.
Future<ProfileResult> ProfileNetworkService::guarded(Future<EnvelopeOutcome> call, const QString &line) const
{
    return rest::guarded(std::move(call), _logger, rest::CallGuard{line});
}

Future<ProfileResult> ProfileNetworkService::getDeviceSessions()
{
    _logger.info(rest::requestArrow + u"fetching Device Sessions"_s);
    return guarded(_repository->getDeviceSessions(), rest::errorLine(u"fetching device sessions"_s));
}

Future<ProfileResult> ProfileNetworkService::revokeDeviceSession(const QString &sessionId)
{
    _logger.info(rest::requestArrow + u"revoking Device Session: "_s + sessionId);
    return guarded(_repository->revokeDeviceSession(sessionId),
                   rest::errorLine(u"revoking device session"_s));
}

Future<ProfileResult> ProfileNetworkService::getRuntimeTarget()
{
    _logger.info(rest::requestArrow + u"fetching runtime target"_s);
    return guarded(_repository->getRuntimeTarget(), rest::errorLine(u"fetching runtime target"_s));
}

// The logged name is the constant for the cloud target, since the call takes no argument that
// could select another one.
Future<ProfileResult> ProfileNetworkService::setRuntimeTarget()
{
    _logger.info(rest::requestArrow + u"setting runtime target: "_s + netkeys::cloudTarget);
    return guarded(_repository->setRuntimeTarget(), rest::errorLine(u"setting runtime target"_s));
}

Future<ProfileResult> ProfileNetworkService::registerHostedRuntime(const QString &runtimeId,
                                                                   const QString &token, const QString &wsUrl)
{
    // The token is a secret: the line names the runtime only.
    _logger.info(rest::requestArrow + u"registering hosted runtime: "_s + runtimeId.trimmed());
    // The arguments go on untrimmed because the repository trims the id and the token itself; only
    // the log line above needed its own trim. An id of " rt-1 " is therefore logged as "rt-1" but
    // handed over with its spaces.
    return guarded(_repository->registerHostedRuntime(runtimeId, token, wsUrl),
                   rest::errorLine(u"registering hosted runtime"_s));
}

Future<ProfileResult> ProfileNetworkService::unregisterHostedRuntime()
{
    _logger.info(rest::requestArrow + u"unregistering hosted runtime"_s);
    return guarded(_repository->unregisterHostedRuntime(),
                   rest::errorLine(u"unregistering hosted runtime"_s));
}

Future<ProfileResult> ProfileNetworkService::deleteAccount()
{
    _logger.info(rest::requestArrow + u"deleting account"_s);
    return guarded(_repository->deleteAccount(), rest::errorLine(u"deleting account"_s));
}

// Writes no request line and passes an empty error line, so a failure is logged without a lead
// naming the operation. retryOnboardingFinalization does the same; both hand their time limit on
// unchanged.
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
    _logger.info(rest::requestArrow + u"fetching onboarding timezones"_s);
    return guarded(_repository->getOnboardingTimezones(query),
                   rest::errorLine(u"fetching onboarding timezones"_s));
}

Future<ProfileResult> ProfileNetworkService::saveOnboardingDraft(const OnboardingAnswers &answers)
{
    // This text is passed as a finished line, without rest::errorLine, and so are those for the
    // onboarding config and product education. Changing the shared helper's format leaves these
    // lines as they are.
    return guarded(_repository->saveOnboardingDraft(answers), u"Error saving onboarding draft: "_s);
}

Future<ProfileResult> ProfileNetworkService::completeOnboarding(const OnboardingAnswers &answers)
{
    _logger.info(rest::requestArrow + u"completing onboarding"_s);
    return guarded(_repository->completeOnboarding(answers), rest::errorLine(u"completing onboarding"_s));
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
