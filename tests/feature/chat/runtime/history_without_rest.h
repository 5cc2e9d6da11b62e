#pragma once
// A history coordinator whose REST pages always fail, for tests that drive only the gateway.
#include "feature/chat/runtime/chat_connection_coordinator.h"

#include <memory>

namespace osvara::chat::test {

inline std::unique_ptr<ChatConnectionCoordinator> historyWithoutRest(ChatConnectionCoordinator::Parts parts)
{
    const auto failed = [] {
        return core::Future<RestResult>::ready(RestResult(core::unexpected(core::QentAppException{})));
    };
    return std::make_unique<ChatConnectionCoordinator>(
        core::QentLogger::load(QStringLiteral("ChatConnectionCoordinator")),
        [failed](const QString &, const std::optional<QString> &, int) { return failed(); },
        [failed](const QString &) { return failed(); },
        [](const std::optional<core::ServerResponse> &r) { return !r || !r->isSuccess(); }, parts);
}

} // namespace osvara::chat::test
