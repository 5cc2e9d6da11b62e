/*
 * Turns a scalar JSON value into text by testing its type in turn; null, undefined, arrays and
 * objects match no test and give an empty string.
 */
#include "feature/profile/model/profile_json_text.h"

using namespace Qt::StringLiterals;

namespace osvara::profile {

QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // 12.0 gives "12" and 12.5 gives "12.5".
        return d == static_cast<double>(static_cast<qint64>(d)) ? QString::number(static_cast<qint64>(d))
                                                                : QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return {};
}

} // namespace osvara::profile
