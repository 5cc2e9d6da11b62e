#pragma once
// ProfileNetworkRepository: the HTTP side of the profile REST client over the shared client: the
// device sessions, the runtime target, the self-hosted runtime, account deletion, and the
// onboarding and product-education calls that it carries for those areas. Bodies go out in their
// fixed key order; ids are encoded as one path segment, and a refused id fails the call unsent.
// It keeps no state, writes no log lines and catches nothing.
#include "core/async/future.h"
#include "core/http/http_client.h"
#include "core/network/rest_reply.h"
#include "feature/profile/model/onboarding_answers.h"

#include <memory>
#include <optional>

namespace osvara::profile {

class ProfileNetworkRepository {
public:
    explicit ProfileNetworkRepository(std::shared_ptr<core::HttpClient> client);

    core::Future<core::EnvelopeOutcome> getDeviceSessions();
    core::Future<core::EnvelopeOutcome> revokeDeviceSession(const QString &sessionId);
    core::Future<core::EnvelopeOutcome> getRuntimeTarget();
    // Selects the managed cloud runtime, the only target this call sets.
    core::Future<core::EnvelopeOutcome> setRuntimeTarget();
    // "wsUrl" as given; "token" and "runtimeId" trimmed, and only when that leaves text.
    core::Future<core::EnvelopeOutcome> registerHostedRuntime(const QString &runtimeId, const QString &token,
                                                              const QString &wsUrl);
    core::Future<core::EnvelopeOutcome> unregisterHostedRuntime();
    core::Future<core::EnvelopeOutcome> deleteAccount();

    // timeoutMs above 0 limits connecting, sending and receiving each to that many milliseconds.
    core::Future<core::EnvelopeOutcome> getOnboardingStatus(int timeoutMs = 0);
    core::Future<core::EnvelopeOutcome> getOnboardingConfig();
    // "q" is the query trimmed, only when that leaves text.
    core::Future<core::EnvelopeOutcome> getOnboardingTimezones(const std::optional<QString> &query);
    core::Future<core::EnvelopeOutcome> saveOnboardingDraft(const OnboardingAnswers &answers);
    core::Future<core::EnvelopeOutcome> completeOnboarding(const OnboardingAnswers &answers);
    core::Future<core::EnvelopeOutcome> retryOnboardingFinalization(int timeoutMs = 0);

    core::Future<core::EnvelopeOutcome> getProductEducation();
    // "version" 1 and the action; "lessonId" and "tipId" trimmed, only when that leaves text.
    core::Future<core::EnvelopeOutcome> updateProductEducation(const QString &action,
                                                               const std::optional<QString> &lessonId,
                                                               const std::optional<QString> &tipId);

private:
    core::Future<core::EnvelopeOutcome> send(core::HttpRequest request);

    std::shared_ptr<core::HttpClient> _client;
};

} // namespace osvara::profile
