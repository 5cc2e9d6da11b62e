/*
 * Answers what an enable action should say and whether it is needed, from the stored
 * authorization, delivery flag and preferences, and gives the enum values their text names.
 * categoryEnabled is the base: actionLabel asks it first, needsAction last. Nothing here changes
 * the state.
 */
#include "feature/notifications/notification_access_state.h"

using namespace Qt::StringLiterals;

namespace osvara::notifications {

QString authorizationName(NotificationAuthorization authorization)
{
    switch (authorization) {
    case NotificationAuthorization::authorized:
        return u"authorized"_s;
    case NotificationAuthorization::provisional:
        return u"provisional"_s;
    case NotificationAuthorization::denied:
        return u"denied"_s;
    case NotificationAuthorization::deniedPermanently:
        return u"deniedPermanently"_s;
    case NotificationAuthorization::notDetermined:
        break;
    }
    // Placed after the switch so that a value without a case also gets a name.
    return u"notDetermined"_s;
}

QString accessSourceName(NotificationAccessSource source)
{
    switch (source) {
    case NotificationAccessSource::onboarding:
        return u"onboarding"_s;
    case NotificationAccessSource::schedule:
        return u"schedule"_s;
    case NotificationAccessSource::slowResponse:
        return u"slowResponse"_s;
    case NotificationAccessSource::profile:
        break;
    }
    return u"profile"_s;
}

bool NotificationAccessState::categoryEnabled(NotificationAccessSource source) const
{
    if (!preferences)
        return true;
    switch (source) {
    case NotificationAccessSource::slowResponse:
        return preferences->assistantResponses;
    case NotificationAccessSource::schedule:
        return preferences->schedulesAndActions;
    // These sources have no category of their own, so preferences cannot switch them off.
    case NotificationAccessSource::onboarding:
    case NotificationAccessSource::profile:
        break;
    }
    return true;
}

QString NotificationAccessState::actionLabel(NotificationAccessSource source) const
{
    // Comes before the permission check: with the category off, the label points to the
    // notification settings even if the system permission is denied too.
    if (!categoryEnabled(source))
        return u"Notification settings"_s;
    // An authorization not yet read is an empty optional, which equals neither value, so it gets
    // an enabling label below.
    if (authorization == NotificationAuthorization::denied ||
        authorization == NotificationAuthorization::deniedPermanently)
        return u"Enable in Settings"_s;
    return source == NotificationAccessSource::slowResponse ? u"Notify me when ready"_s : u"Enable alerts"_s;
}

bool NotificationAccessState::needsAction(NotificationAccessSource source) const
{
    // Nothing is offered while signed out or before the first read, when the answer is not yet
    // known.
    if (!userId || !authorization)
        return false;
    if (source == NotificationAccessSource::slowResponse && inlineDismissed)
        return false;
    // Provisional counts as granted. Delivery switched off needs action even with full permission.
    if ((*authorization != NotificationAuthorization::authorized &&
         *authorization != NotificationAuthorization::provisional) ||
        !deliveryEnabled)
        return true;
    return !categoryEnabled(source);
}

} // namespace osvara::notifications
