#pragma once
// ChatNotificationOffers: the notification permission offers the chat page makes: the access
// state refreshed as the page opens, the sheet once after a fresh onboarding, and the card under a
// slow answer, which the footer's slot loads from the notifications and binds to this page.
#include "core/async/future.h"

#include <QObject>
#include <QUrl>
#include <functional>

namespace osvara::chat {

class ChatNotificationOffers {
public:
    virtual ~ChatNotificationOffers() = default;

    // Republishes the signed-in user's notification access; not awaited.
    virtual void refreshAccess() = 0;
    // The handle the footer's slot shows the offers on; null when the slot went.
    virtual void setView(QObject *view) = 0;
    // Offers the permission sheet after a fresh onboarding over that view while canOffer allows.
    // Answers whether the sheet was shown.
    virtual core::Future<bool> considerPostOnboarding(std::function<bool()> canOffer) = 0;
    // Hides the slow-response card for the rest of the visit.
    virtual void dismissSlowResponse() = 0;
    // The view the footer's slot loads, and the access state and flows it binds to.
    virtual QUrl slotSource() const = 0;
    virtual QObject *access() = 0;
};

} // namespace osvara::chat
