#pragma once
// The chat area: its REST client, link previews, the attachment upload and access services, the
// values the shell, the chat page and the composer hand to each other, the user's chat runtime
// with its page services, the composer's agent mentions and the model strength.
#include <memory>

namespace osvara::core {
class QentDeviceInfo;
class ServiceLocator;
} // namespace osvara::core

namespace osvara::app {

// The chat's REST clients, built before the areas that talk through them.
void buildChatClients(core::ServiceLocator &l);
// The chat runtime of the signed-in user, built when the signed-in page first needs it.
void buildChat(core::ServiceLocator &l, const std::shared_ptr<core::QentDeviceInfo> &deviceInfo);

} // namespace osvara::app
