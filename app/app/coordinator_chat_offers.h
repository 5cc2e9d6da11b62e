#pragma once
// CoordinatorChatOffers: the chat page's notification offers over the notification coordinator:
// the access state and flows its footer card binds to, and the view its slot registers, wrapped
// with what the root knows of the shell.
#include "app/shell_notification_view.h"
#include "feature/chat/controller/page/chat_notification_offers.h"
#include "feature/notifications/view/notification_access_controller.h"

#include <QPointer>
#include <memory>

namespace osvara::notifications {
class NotificationCoordinator;
}

namespace osvara::app {

class CoordinatorChatOffers final : public chat::ChatNotificationOffers {
public:
    CoordinatorChatOffers(std::shared_ptr<notifications::NotificationCoordinator> coordinator,
                          ShellNotificationView::Root root);
    ~CoordinatorChatOffers() override;

    void refreshAccess() override;
    void setView(QObject *view) override;
    core::Future<bool> considerPostOnboarding(std::function<bool()> canOffer) override;
    void dismissSlowResponse() override;
    QUrl slotSource() const override;
    QObject *access() override { return _access.get(); }

private:
    std::shared_ptr<notifications::NotificationCoordinator> _coordinator;
    ShellNotificationView::Root _root;
    std::unique_ptr<notifications::NotificationAccessController> _access;
    std::unique_ptr<ShellNotificationView> _view;
};

} // namespace osvara::app
