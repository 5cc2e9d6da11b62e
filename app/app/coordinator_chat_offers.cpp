/*
 * Forwards the chat page's permission and slow-answer offers to the notification coordinator, and
 * keeps the current view wrapped for it.
 */
#include "app/coordinator_chat_offers.h"

#include "feature/notifications/notification_coordinator.h"

namespace osvara::app {

// _access works on the bare pointer; _coordinator is declared first, so it is set before and
// released after it.
CoordinatorChatOffers::CoordinatorChatOffers(
    std::shared_ptr<notifications::NotificationCoordinator> coordinator, ShellNotificationView::Root root)
    : _coordinator(std::move(coordinator)), _root(std::move(root)),
      _access(std::make_unique<notifications::NotificationAccessController>(_coordinator.get()))
{}

CoordinatorChatOffers::~CoordinatorChatOffers() = default;

void CoordinatorChatOffers::refreshAccess()
{
    (void)_coordinator->refreshPermissionAccess();
}

// Null, or an object that is no NotificationViewHandle, clears the view; the same handle again
// keeps the existing wrapper.
void CoordinatorChatOffers::setView(QObject *view)
{
    auto *handle = qobject_cast<notifications::NotificationViewHandle *>(view);
    if (_view && _view->handle() == handle)
        return;
    _view = handle ? std::make_unique<ShellNotificationView>(handle, _root) : nullptr;
}

core::Future<bool> CoordinatorChatOffers::considerPostOnboarding(std::function<bool()> canOffer)
{
    // Without a view there is nowhere to show the sheet; the offer stays for a later page.
    if (!_view)
        return core::Future<bool>::ready(false);
    // _view stays owned here; the coordinator gets only a pointer.
    return _coordinator->considerPostOnboardingPermission(_view.get(), std::move(canOffer));
}

void CoordinatorChatOffers::dismissSlowResponse()
{
    _coordinator->dismissSlowResponseSuggestion();
}

QUrl CoordinatorChatOffers::slotSource() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Osvara/Notifications/ChatResponseOffer.qml"));
}

} // namespace osvara::app
