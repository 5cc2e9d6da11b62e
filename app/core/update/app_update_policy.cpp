/*
 * Turns the backend's JSON into an update policy and compares version numbers. fromJson() reads
 * flags strictly but texts leniently, passing each text through policyText() and filling in a
 * default where a missing one needs it. shouldUpdate() stands apart from the policy: it splits
 * both versions into integers and lets the first difference decide.
 */
#include "core/update/app_update_policy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

std::vector<qint64> versionParts(const QString &version)
{
    std::vector<qint64> parts;
    for (const QString &piece : version.split(u'.')) {
        bool ok = false;
        const qint64 n = piece.trimmed().toLongLong(&ok, 10);
        // A piece that is not a plain integer, or overflows 64 bits, becomes 0 but keeps its
        // position: "2.0.1-rc" gives 2, 0, 0. An empty version gives a single 0.
        parts.push_back(ok ? n : 0);
    }
    return parts;
}

} // namespace

std::optional<QString> policyText(const QJsonValue &value)
{
    QString text;
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return std::nullopt;
    case QJsonValue::Bool:
        text = value.toBool() ? u"true"_s : u"false"_s;
        break;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        double whole = 0;
        // Whole numbers print without fraction or exponent, so 12.0 becomes "12" and 1.5 stays
        // "1.5". The 1e15 limit also keeps the cast to qint64 in range.
        text = (std::modf(d, &whole) == 0.0 && std::abs(d) < 1e15) ? QString::number(qint64(d))
                                                                   : QString::number(d, 'g', 17);
        break;
    }
    case QJsonValue::String:
        text = value.toString();
        break;
    case QJsonValue::Array:
        text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::Object:
        text = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        break;
    }
    text = text.trimmed();
    // The blank check follows the trim, so a string of spaces counts as absent and callers fall
    // back to their default.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

AppUpdatePolicy AppUpdatePolicy::fromJson(const QJsonObject &json)
{
    AppUpdatePolicy p;
    const auto isTrue = [&json](const QString &key) {
        const QJsonValue v = json.value(key);
        // The string "true" and the number 1 both read as false, so a malformed reply cannot
        // switch on a forced update.
        return v.isBool() && v.toBool();
    };
    p.enabled = isTrue(u"enabled"_s);
    p.latestVersion = policyText(json.value(u"latestVersion"_s)).value_or(QString());
    p.title = policyText(json.value(u"title"_s)).value_or(u"Update available"_s);
    p.message = policyText(json.value(u"message"_s)).value_or(u"A newer version of the app is available."_s);
    p.storeUrl = policyText(json.value(u"storeUrl"_s));
    p.updateAvailable = isTrue(u"updateAvailable"_s);
    p.forceUpdateRequired = isTrue(u"forceUpdateRequired"_s);
    return p;
}

QString AppUpdatePolicy::signature() const
{
    // Title, message and store address are left out, so a policy that differs only in those has
    // the same signature.
    return latestVersion + u':' + (forceUpdateRequired ? u"true"_s : u"false"_s) + u':' +
           (enabled ? u"true"_s : u"false"_s);
}

bool shouldUpdate(const QString &running, const QString &latest)
{
    const std::vector<qint64> a = versionParts(running);
    const std::vector<qint64> b = versionParts(latest);
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The shorter version is padded with zeros, so 1.2 equals 1.2.0. Parts compare as numbers,
        // which makes 1.10 newer than 1.9.
        const qint64 r = i < a.size() ? a[i] : 0;
        const qint64 l = i < b.size() ? b[i] : 0;
        if (l != r)
            return l > r;
    }
    return false;
}

} // namespace osvara::core
