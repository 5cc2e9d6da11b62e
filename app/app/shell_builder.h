#pragma once
// The signed-in shell: the scope that gives each shell page its controller, and that controller
// over the signed-in user's chat, the journey, Discover, Scheduled, the profile sheet and updates.
#include <QVariantMap>
#include <optional>

class QObject;

namespace osvara::core {
class ServiceLocator;
}
namespace osvara::home {
class MainShellController;
}

namespace osvara::app {

void buildShell(core::ServiceLocator &l);

// The controller of a new signed-in shell page, over the signed-in user's chat.
home::MainShellController *
newShellController(int initialIndex, const std::optional<QVariantMap> &initialChatArgs, QObject *parent);

} // namespace osvara::app
