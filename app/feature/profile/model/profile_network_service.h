#pragma once
// ProfileNetworkService: what every caller of the profile REST client uses. Each operation writes
// its log lines and maps an HTTP client failure as QentAppException::handleError does: the
// server's error envelope as a failed ServerResponse, or the exception (a status of 500, or a
// reply without a usable body). Nothing is shown to the user here.
#include "core/async/future.h"
#include "core/exception/qent_app_exception.h"
#include "core/logging/qent_logger.h"
#include "core/network/rest_call.h"
#include "core/network/server_response.h"
#include "feature/profile/model/profile_network_repository.h"

#include <memory>
#include <optional>

namespace osvara::profile {

// A reply (none when it had no body), or the failure for the caller and the error report.
using ProfileResult = core::rest::CallResult;

class ProfileNetworkService {
public:
    ProfileNetworkService(core::QentLogger logger, std::shared_ptr<ProfileNetworkRepository> repository);

    core::Future<ProfileResult> getDeviceSessions();
    core::Future<ProfileResult> revokeDeviceSession(const QString &sessionId);
    core::Future<ProfileResult> getRuntimeTarget();
    core::Future<ProfileResult> setRuntimeTarget();
    core::Future<ProfileResult> registerHostedRuntime(const QString &runtimeId, const QString &token,
                                                      const QString &wsUrl);
    core::Future<ProfileResult> unregisterHostedRuntime();
    core::Future<ProfileResult> deleteAccount();

    // timeoutMs above 0 limits each phase of the request (0: the shared client's limits).
    core::Future<ProfileResult> getOnboardingStatus(int timeoutMs = 0);
    core::Future<ProfileResult> getOnboardingConfig();
    core::Future<ProfileResult> getOnboardingTimezones(const std::optional<QString> &query = std::nullopt);
    core::Future<ProfileResult> saveOnboardingDraft(const OnboardingAnswers &answers);
    core::Future<ProfileResult> completeOnboarding(const OnboardingAnswers &answers);
    core::Future<ProfileResult> retryOnboardingFinalization(int timeoutMs = 0);

    core::Future<ProfileResult> getProductEducation();
    core::Future<ProfileResult> updateProductEducation(const QString &action,
                                                       const std::optional<QString> &lessonId = std::nullopt,
                                                       const std::optional<QString> &tipId = std::nullopt);

private:
    // The reply, or the mapped failure; the line (when not empty) is logged before the failure's message.
    core::Future<ProfileResult> guarded(core::Future<core::EnvelopeOutcome> call, const QString &line) const;

    core::QentLogger _logger;
    std::shared_ptr<ProfileNetworkRepository> _repository;
};

} // namespace osvara::profile
