/*
 * Reads the signed-in user from JSON, writes it back and derives a display name. fromJson first
 * picks the map that holds the fields, then passes them through a Reader that remembers the first
 * failure, so one check after the last field covers them all. The balance comes afterwards with
 * its own checks, because it can sit in either of two places. Missing first and last names are
 * filled from the full name through _splitName.
 */
#include "core/model/current_user.h"

#include "core/model/json_fields.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

// Reads fields one after another and keeps the first failure.
class Reader {
public:
    // Only a reference is kept, so the source object must outlive the reader.
    explicit Reader(const QJsonObject &source) : _source(source) {}

    template <typename T> void take(std::optional<T> &target, const json::Field<T> &field)
    {
        // The field was already read by the caller; after a failure its result is dropped, so the
        // error reported is the first in reading order.
        if (_error)
            return;
        if (!field) {
            _error = field.error();
            return;
        }
        target = *field;
    }
    void text(std::optional<QString> &target, const QString &key) { take(target, json::text(_source, key)); }
    void textForm(std::optional<QString> &target, const QString &key)
    {
        // This form cannot fail, so it skips take() and writes even after an earlier error;
        // fromJson then discards the whole record.
        target = core::json::textForm(_source, key);
    }
    void rounded(std::optional<qint64> &target, const QString &key)
    {
        take(target, json::roundedNumber(_source, key));
    }
    void date(std::optional<QDateTime> &target, const QString &key)
    {
        take(target, json::date(_source, key));
    }
    void fail(const QString &reason)
    {
        if (!_error)
            _error = reason;
    }

    const std::optional<QString> &error() const { return _error; }

private:
    const QJsonObject &_source;
    std::optional<QString> _error;
};

// The first key that is present (not null), else the last one.
QString firstPresent(const QJsonObject &source, const QString &key, const QString &alternative)
{
    // Only presence counts, not kind: a present key of the wrong kind is still chosen. With both
    // missing, the alternative simply reads as absent.
    return json::has(source, key) ? key : alternative;
}

} // namespace

// Splits at the first run of blanks: " Ann  Mary   Lee " gives "Ann" and "Mary Lee", while "Ann"
// alone gives no second part.
std::pair<std::optional<QString>, std::optional<QString>>
CurrentUser::_splitName(const std::optional<QString> &name)
{
    if (!name || name->trimmed().isEmpty())
        return {std::nullopt, std::nullopt};
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList words = name->trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.size() == 1)
        return {words.first(), std::nullopt};
    return {words.first(), words.mid(1).join(u' ')};
}

Expected<CurrentUser, QString> CurrentUser::fromJson(const QJsonObject &json)
{
    const QJsonValue profile = json.value(u"profile"_s);
    // The fields come from one map, never a mix: with a "profile" object, those beside it are
    // ignored, except "balance" below. A "profile" of another kind is passed over and the outer
    // map is used.
    const QJsonObject source = profile.isObject() ? profile.toObject() : json;
    CurrentUser u;
    Reader r(source);
    r.text(u.id, firstPresent(source, u"_id"_s, u"id"_s));
    r.text(u.phone, u"phone"_s);
    // Read by its text form, so a name that is not a text does not fail the record. The parts
    // serve as fallbacks only: "Ann Lee" with a "lastname" of "Li" gives "Ann" and "Li".
    const auto [first, rest] = _splitName(core::json::textForm(source, u"name"_s));
    r.text(u.firstname, u"firstname"_s);
    // Tests for absence, not emptiness: an empty "firstname" text counts as given and is kept.
    if (!u.firstname)
        u.firstname = first;
    r.text(u.lastname, u"lastname"_s);
    if (!u.lastname)
        u.lastname = rest;
    r.textForm(u.name, u"name"_s);
    r.text(u.email, u"email"_s);
    r.textForm(u.picture, u"picture"_s);
    r.textForm(u.authProvider, firstPresent(source, u"authProvider"_s, u"auth_provider"_s));
    r.textForm(u.googleId, firstPresent(source, u"googleId"_s, u"google_id"_s));
    r.textForm(u.assistantName, u"assistantName"_s);
    r.textForm(u.assistantTone, u"assistantTone"_s);
    r.textForm(u.timezone, u"timezone"_s);
    r.textForm(u.onboardingContext, u"onboardingContext"_s);
    const QJsonValue seed = source.value(u"onboardingMemorySeedEnabled"_s);
    // On unless the value is a literal false; absent, null or the text "false" leave it on.
    u.onboardingMemorySeedEnabled = !(seed.isBool() && !seed.toBool());
    const QJsonValue completed = source.value(u"onboardingCompleted"_s);
    // The opposite default: just a literal true sets it, so the number 1 or the text "true" gives
    // false.
    u.onboardingCompleted = completed.isBool() && completed.toBool();
    const QJsonValue education = source.value(u"productEducation"_s);
    // Another kind is dropped without failing the record.
    if (education.isObject())
        u.productEducation = education.toObject();
    // These four are rounded to whole numbers, so 12.5 is stored as 13; a non-number fails.
    r.rounded(u.monthlyAppSpendUsd, u"monthlyAppSpendUsd"_s);
    r.rounded(u.weeklyToolSwitchingHours, u"weeklyToolSwitchingHours"_s);
    r.rounded(u.estimatedMonthlySavingsUsd, u"estimatedMonthlySavingsUsd"_s);
    r.rounded(u.estimatedWeeklyHoursSaved, u"estimatedWeeklyHoursSaved"_s);
    r.text(u.role, u"role"_s);
    r.text(u.status, u"status"_s);
    r.textForm(u.runtimeTarget, u"runtimeTarget"_s);
    r.text(u.bvnVerificationStatus, u"bvnVerificationStatus"_s);
    r.text(u.phoneVerificationStatus, u"phoneVerificationStatus"_s);
    r.text(u.emailVerificationStatus, u"emailVerificationStatus"_s);
    r.date(u.verificationExpires, u"verificationExpires"_s);
    r.date(u.createdAt, u"createdAt"_s);
    r.date(u.updatedAt, u"updatedAt"_s);
    r.take(u.documentVersion, json::integer(source, u"__v"_s));
    // Must come before the record is returned, since the reader's failures surface nowhere else.
    if (r.error())
        return unexpected(*r.error());

    // A "balance" in the outer map wins and must be a full balance object; a null one counts as
    // missing.
    if (json::has(json, u"balance"_s)) {
        const QJsonValue top = json.value(u"balance"_s);
        if (!top.isObject())
            return unexpected(u"\"balance\" is not an object"_s);
        auto balance = Balance::fromJson(top.toObject());
        if (!balance)
            return unexpected(balance.error());
        u.balance = balance.value();
    } else if (json::has(source, u"balance"_s)) {
        // Reached only with a "profile" object, since otherwise both maps are the same and the
        // branch above took it. Here "balance" is a bare amount: 25.5 sets the available part and
        // leaves the other fields at their defaults.
        Balance b;
        b.available = json::decimal(source, u"balance"_s);
        u.balance = b;
    }
    return u;
}

QJsonObject CurrentUser::toJson() const
{
    using namespace json;
    // Written flat, without a "profile" map, and with the balance as an object, so fromJson takes
    // its first choice for both when reading this back.
    return QJsonObject{
        {u"id"_s, textValue(id)},
        {u"phone"_s, textValue(phone)},
        {u"firstname"_s, textValue(firstname)},
        {u"lastname"_s, textValue(lastname)},
        {u"name"_s, textValue(name)},
        {u"email"_s, textValue(email)},
        {u"picture"_s, textValue(picture)},
        {u"authProvider"_s, textValue(authProvider)},
        {u"googleId"_s, textValue(googleId)},
        {u"assistantName"_s, textValue(assistantName)},
        {u"assistantTone"_s, textValue(assistantTone)},
        {u"timezone"_s, textValue(timezone)},
        {u"onboardingContext"_s, textValue(onboardingContext)},
        {u"onboardingMemorySeedEnabled"_s, onboardingMemorySeedEnabled},
        {u"onboardingCompleted"_s, onboardingCompleted},
        {u"productEducation"_s,
         productEducation ? QJsonValue(*productEducation) : QJsonValue(QJsonValue::Null)},
        {u"monthlyAppSpendUsd"_s, integerValue(monthlyAppSpendUsd)},
        {u"weeklyToolSwitchingHours"_s, integerValue(weeklyToolSwitchingHours)},
        {u"estimatedMonthlySavingsUsd"_s, integerValue(estimatedMonthlySavingsUsd)},
        {u"estimatedWeeklyHoursSaved"_s, integerValue(estimatedWeeklyHoursSaved)},
        {u"role"_s, textValue(role)},
        {u"status"_s, textValue(status)},
        {u"runtimeTarget"_s, textValue(runtimeTarget)},
        {u"bvnVerificationStatus"_s, textValue(bvnVerificationStatus)},
        {u"phoneVerificationStatus"_s, textValue(phoneVerificationStatus)},
        {u"emailVerificationStatus"_s, textValue(emailVerificationStatus)},
        {u"verificationExpires"_s, dateValue(verificationExpires)},
        {u"createdAt"_s, dateValue(createdAt)},
        {u"updatedAt"_s, dateValue(updatedAt)},
        {u"__v"_s, integerValue(documentVersion)},
        {u"balance"_s, balance ? QJsonValue(balance->toJson()) : QJsonValue(QJsonValue::Null)},
    };
}

QString CurrentUser::fullName() const
{
    // A name of blanks only counts as missing and falls through to the parts.
    if (name && !name->trimmed().isEmpty())
        return name->trimmed();
    QStringList parts;
    // Blank parts are skipped, so a missing last name leaves no trailing blank: " Ann " alone
    // gives "Ann".
    for (const auto &part : {firstname, lastname})
        if (part && !part->trimmed().isEmpty())
            parts << part->trimmed();
    const QString joined = parts.join(u' ');
    return joined.isEmpty() ? u"Osvara User"_s : joined;
}

} // namespace osvara::core
