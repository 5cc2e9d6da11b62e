#pragma once
// How onboarding reads replies and events: the payload of a reply or event, the time-zone list of a
// payload, and the status map of the finishing page.
#include "core/network/server_response.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

namespace osvara::onboarding {

// A map's "data" entry when that is a map, else the map itself; anything else gives an empty map.
QJsonObject onboardingPayload(const QJsonValue &value);
QJsonObject onboardingPayload(const core::ServerResponse &response);

// The entries of "timezones" whose trimmed text is not empty, untrimmed, in order; numbers count by
// their decimal text, other kinds are dropped. An absent or non-list value gives an empty list.
QStringList timezoneList(const QJsonObject &payload);

// The text of a payload field, trimmed; absent or not a text or number gives an empty text.
QString payloadText(const QJsonObject &payload, const QString &key);

} // namespace osvara::onboarding
