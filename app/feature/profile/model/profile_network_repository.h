#pragma once
// ProfileNetworkRepository: the HTTP side of the profile REST client over the shared client: the
// device sessions, the runtime target, the self-hosted runtime, account deletion, and the
// onboarding and product-education calls that it carries for those areas. Bodies go out in their
// fixed key order; ids are encoded as one path segment, and a refused id fails the call unsent.
// It keeps no state, writes no log lines and catches nothing.
#include "core/async/future.h"
#include "core/http/http_client.h"
#include "feature/chat/model/network/rest_reply.h"
#include "feature/profile/model/onboarding_answers.h"

#include <memory>
#include <optional>

namespace osvara::profile {

class ProfileNetworkRepository {
public:
    explicit ProfileNetworkRepository(std::shared_ptr<core::HttpClient> client);

    core::Future<chat::EnvelopeOutcome> getDeviceSessions();
    core::Future<chat::EnvelopeOutcome> revokeDeviceSession(const QString &sessionId);
    core::Future<chat::EnvelopeOutcome> getRuntimeTarget();
    // Selects the managed cloud runtime, the only target this call sets.
    core::Future<chat::EnvelopeOutcome> setRuntimeTarget();
    // "wsUrl" as given; "token" and "runtimeId" trimmed, and only when that leaves text.
    core::Future<chat::EnvelopeOutcome> registerHostedRuntime(const QString &runtimeId, const QString &token,
                                                              const QString &wsUrl);
    core::Future<chat::EnvelopeOutcome> unregisterHostedRuntime();
    core::Future<chat::EnvelopeOutcome> deleteAccount();

    // timeoutMs above 0 limits connecting, sending and receiving each to that many milliseconds.
    core::Future<chat::EnvelopeOutcome> getOnboardingStatus(int timeoutMs = 0);
    core::Future<chat::EnvelopeOutcome> getOnboardingConfig();
    // "q" is the query trimmed, only when that leaves text.
    core::Future<chat::EnvelopeOutcome> getOnboardingTimezones(const std::optional<QString> &query);
    core::Future<chat::EnvelopeOutcome> saveOnboardingDraft(const OnboardingAnswers &answers);
    core::Future<chat::EnvelopeOutcome> completeOnboarding(const OnboardingAnswers &answers);
    core::Future<chat::EnvelopeOutcome> retryOnboardingFinalization(int timeoutMs = 0);

    core::Future<chat::EnvelopeOutcome> getProductEducation();
    // "version" 1 and the action; "lessonId" and "tipId" trimmed, only when that leaves text.
    core::Future<chat::EnvelopeOutcome> updateProductEducation(const QString &action,
                                                               const std::optional<QString> &lessonId,
                                                               const std::optional<QString> &tipId);

private:
    core::Future<chat::EnvelopeOutcome> send(core::HttpRequest request);

    std::shared_ptr<core::HttpClient> _client;
};

} // namespace osvara::profile
