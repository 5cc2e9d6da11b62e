/*
 * Translates between the settings page's own types and those of the notification coordinator and
 * the REST client. Each operation goes straight to one of the two, and where the types differ a
 * helper attaches the conversion to the returned future. Errors of permission and preference calls
 * travel on unchanged, while a registration outcome, even a failed one, arrives as a value.
 */
#include "app/profile_notification_settings.h"

#include "feature/notifications/notification_api_service.h"
#include "feature/notifications/notification_coordinator.h"

namespace osvara::app {

using core::Done;
using core::Expected;
using core::Future;
using notifications::NotificationAuthorization;
using notifications::OsvaraNotificationPreferences;
using notifications::PushRegistrationStatus;
using profile::PushAuthorization;
using profile::PushPreferences;
using profile::PushRegistration;

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new one. notDetermined, and a number outside the enum, reach the final return.
PushAuthorization authorizationOf(NotificationAuthorization a)
{
    switch (a) {
    case NotificationAuthorization::authorized:
        return PushAuthorization::authorized;
    case NotificationAuthorization::provisional:
        return PushAuthorization::provisional;
    case NotificationAuthorization::denied:
        return PushAuthorization::denied;
    case NotificationAuthorization::deniedPermanently:
        return PushAuthorization::deniedPermanently;
    case NotificationAuthorization::notDetermined:
        break;
    }
    return PushAuthorization::notDetermined;
}

// The reverse of authorizationOf, needed because syncRegistration is given the page's value. The
// two switches must stay paired, so that denied read from the coordinator goes back to it as
// denied.
NotificationAuthorization coordinatorAuthorization(PushAuthorization a)
{
    switch (a) {
    case PushAuthorization::authorized:
        return NotificationAuthorization::authorized;
    case PushAuthorization::provisional:
        return NotificationAuthorization::provisional;
    case PushAuthorization::denied:
        return NotificationAuthorization::denied;
    case PushAuthorization::deniedPermanently:
        return NotificationAuthorization::deniedPermanently;
    case PushAuthorization::notDetermined:
        break;
    }
    return NotificationAuthorization::notDetermined;
}

// Filled by position: the order here must match the field order of PushPreferences. Two swapped
// entries of the same type would still compile and would exchange two settings unnoticed.
PushPreferences preferencesOf(const OsvaraNotificationPreferences &p)
{
    return {p.assistantResponses, p.schedulesAndActions, p.productUpdates, p.promotions, p.richPreviews};
}

OsvaraNotificationPreferences apiPreferences(const PushPreferences &p)
{
    // Assigned by name, so field order does not matter here; a field that is not named keeps its
    // default.
    OsvaraNotificationPreferences out;
    out.assistantResponses = p.assistantResponses;
    out.schedulesAndActions = p.schedulesAndActions;
    out.productUpdates = p.productUpdates;
    out.promotions = p.promotions;
    out.richPreviews = p.richPreviews;
    return out;
}

Future<Expected<PushAuthorization, QString>>
mapSettings(const Future<Expected<NotificationAuthorization, QString>> &read)
{
    return read.then(
        nullptr,
        [](const Expected<NotificationAuthorization, QString> &r) -> Expected<PushAuthorization, QString> {
            // The error is handed on as it came, and r.value() is read only past this check.
            if (!r.hasValue())
                return core::unexpected(r.error());
            return authorizationOf(r.value());
        });
}

// The status comes without an error channel, so the result built here holds a value in every case:
// a status of failed becomes PushRegistration::failed. A caller has to look at the value and not
// only at hasValue().
Future<Expected<PushRegistration, QString>> mapRegistration(const Future<PushRegistrationStatus> &status)
{
    return status.then(nullptr, [](const PushRegistrationStatus &s) -> Expected<PushRegistration, QString> {
        return ProfileNotificationSettings::registrationOf(static_cast<int>(s));
    });
}

Future<Expected<PushPreferences, QString>>
mapPreferences(const Future<Expected<OsvaraNotificationPreferences, QString>> &read)
{
    return read.then(
        nullptr,
        [](const Expected<OsvaraNotificationPreferences, QString> &r) -> Expected<PushPreferences, QString> {
            if (!r.hasValue())
                return core::unexpected(r.error());
            return preferencesOf(r.value());
        });
}

} // namespace

ProfileNotificationSettings::ProfileNotificationSettings(notifications::NotificationCoordinator &coordinator,
                                                         notifications::NotificationApiService &api)
    : _coordinator(coordinator), _api(api)
{}

// Takes the status as an int, which lets the header declare it without the coordinator's enum; the
// cast in mapRegistration and the one below undo each other.
PushRegistration ProfileNotificationSettings::registrationOf(int status)
{
    switch (static_cast<PushRegistrationStatus>(status)) {
    case PushRegistrationStatus::registered:
    // No push service on this desktop; delivery goes through the desktop's notifications.
    case PushRegistrationStatus::firebaseUnavailable:
        return PushRegistration::registered;
    case PushRegistrationStatus::failed:
        return PushRegistration::failed;
    case PushRegistrationStatus::apnsTokenUnavailable:
        return PushRegistration::apnsTokenUnavailable;
    case PushRegistrationStatus::fcmTokenUnavailable:
        return PushRegistration::fcmTokenUnavailable;
    case PushRegistrationStatus::skipped:
        break;
    }
    // A status of skipped, and a number that matches no case, end here.
    return PushRegistration::skipped;
}

ProfileNotificationSettings::Result<PushAuthorization> ProfileNotificationSettings::settings()
{
    return mapSettings(_coordinator.settings());
}

ProfileNotificationSettings::Result<PushAuthorization> ProfileNotificationSettings::requestPermission()
{
    return mapSettings(_coordinator.requestPermission());
}

Future<Done> ProfileNotificationSettings::openSystemSettings()
{
    return _coordinator.openSystemSettings();
}

bool ProfileNotificationSettings::isDeliveryEnabled() const
{
    return _coordinator.isDeliveryEnabled();
}

ProfileNotificationSettings::Result<PushRegistration>
ProfileNotificationSettings::setDeliveryEnabled(bool enabled)
{
    return mapRegistration(_coordinator.setDeliveryEnabled(enabled));
}

ProfileNotificationSettings::Result<PushRegistration>
ProfileNotificationSettings::syncRegistration(PushAuthorization authorization)
{
    return mapRegistration(_coordinator.syncRegistration(false, coordinatorAuthorization(authorization)));
}

Future<Done> ProfileNotificationSettings::refreshPermissionAccess()
{
    return _coordinator.refreshPermissionAccess();
}

ProfileNotificationSettings::Result<PushPreferences> ProfileNotificationSettings::getPreferences()
{
    return mapPreferences(_api.getPreferences());
}

ProfileNotificationSettings::Result<PushPreferences>
ProfileNotificationSettings::updatePreferences(const PushPreferences &preferences)
{
    // The page's values go out in the API's type, and the caller gets back what the service
    // returns, converted, rather than the argument it passed in.
    return mapPreferences(_api.updatePreferences(apiPreferences(preferences)));
}

} // namespace osvara::app
