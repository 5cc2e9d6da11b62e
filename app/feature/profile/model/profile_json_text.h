#pragma once
// The text of a reply's field: a string as sent, a whole number without a fraction, a boolean as
// "true" or "false"; anything else is empty.
#include <QJsonValue>
#include <QString>

namespace osvara::profile {

QString jsonText(const QJsonValue &value);

} // namespace osvara::profile
