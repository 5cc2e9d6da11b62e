/*
 * Unwraps server replies and socket events to their payload map, and reads text out of it through
 * one shared conversion, textForm.
 */
#include "feature/onboarding/controller/onboarding_payload.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace osvara::onboarding {
namespace {

QString textForm(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers print without a fraction or exponent, so 5.0 gives 5 while 5.5 gives 5.5.
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return {};
}

} // namespace

QJsonObject onboardingPayload(const QJsonValue &value)
{
    if (!value.isObject())
        return {};
    const QJsonObject map = value.toObject();
    const QJsonValue data = map.value(u"data"_s);
    // Only one level is unwrapped: a data map inside data is left as it is.
    return data.isObject() ? data.toObject() : map;
}

QJsonObject onboardingPayload(const core::ServerResponse &response)
{
    return onboardingPayload(QJsonValue(response.json()));
}

QStringList timezoneList(const QJsonObject &payload)
{
    const QJsonValue list = payload.value(u"timezones"_s);
    if (!list.isArray())
        return {};
    QStringList zones;
    for (const QJsonValue entry : list.toArray()) {
        // Checked before textForm, which would turn a boolean entry into the text true or false.
        if (!entry.isString() && !entry.isDouble())
            continue;
        const QString text = textForm(entry);
        if (!text.trimmed().isEmpty())
            zones << text;
    }
    return zones;
}

QString payloadText(const QJsonObject &payload, const QString &key)
{
    return textForm(payload.value(key)).trimmed();
}

} // namespace osvara::onboarding
