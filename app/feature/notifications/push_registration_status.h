#pragma once
// PushRegistrationStatus: the outcome of one attempt to register this installation for push.
namespace osvara::notifications {

enum class PushRegistrationStatus {
    skipped,
    failed,
    firebaseUnavailable,
    apnsTokenUnavailable,
    fcmTokenUnavailable,
    registered,
};

} // namespace osvara::notifications
