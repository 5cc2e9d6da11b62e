/*
 * Reads a credit balance from JSON and writes it back. fromPayload removes the optional wrapper,
 * fromJson fills the three amounts through toInt, and the available amount is derived only when
 * its key is missing.
 */
#include "feature/profile/model/profile_credit_balance.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::profile {

qint64 ProfileCreditBalance::toInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        // Truncation goes toward zero: 12.7 gives 12 and -12.7 gives -12.
        const double d = std::trunc(value.toDouble());
        if (!std::isfinite(d))
            return 0;
        // Beyond what an integer holds the value saturates instead of wrapping.
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    if (!value.isString())
        return 0;
    bool ok = false;
    // The whole text must be an integer, so "12.5" gives 0 although the number 12.5 gives 12.
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

ProfileCreditBalance ProfileCreditBalance::fromPayload(const QJsonObject &payload)
{
    const QJsonValue data = payload.value(u"data"_s);
    return fromJson(data.isObject() ? data.toObject() : payload);
}

ProfileCreditBalance ProfileCreditBalance::fromJson(const QJsonObject &json)
{
    ProfileCreditBalance b;
    b.balanceCredits = toInt(json.value(u"balanceCredits"_s));
    b.reservedCredits = toInt(json.value(u"reservedCredits"_s));
    // Without the key, a balance of 100 with 30 reserved gives 70, and with 120 reserved gives 0.
    if (json.contains(u"availableCredits"_s))
        b.availableCredits = toInt(json.value(u"availableCredits"_s));
    else
        b.availableCredits = b.reservedCredits < b.balanceCredits ? b.balanceCredits - b.reservedCredits : 0;
    return b;
}

QJsonObject ProfileCreditBalance::toJson() const
{
    // Written without a "data" wrapper, a form fromPayload also accepts.
    return {{u"balanceCredits"_s, balanceCredits},
            {u"reservedCredits"_s, reservedCredits},
            {u"availableCredits"_s, availableCredits}};
}

} // namespace osvara::profile
