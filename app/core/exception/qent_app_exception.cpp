/*
 * Turns a failure into the text shown to the user and into the tags and fields of its error
 * report. Both report builders write the computed values first and the exception's own additions
 * afterwards, so on an equal key the addition wins; computed values that are blank or missing are
 * left out.
 */
#include "core/exception/qent_app_exception.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

QString QentAppException::toString() const
{
    return message.isEmpty() ? u"An unknown error occurred"_s : message;
}

QList<QPair<QString, QString>> QentAppException::sentryTags() const
{
    QList<QPair<QString, QString>> out;
    // Replaces in place, so keys stay unique and keep their first position: a "handled" = "false"
    // in tags changes the first entry instead of adding one at the end.
    auto put = [&out](const QString &key, const QString &value) {
        for (auto &pair : out) {
            if (pair.first == key) {
                pair.second = value;
                return;
            }
        }
        out.append({key, value});
    };
    put(u"handled"_s, u"true"_s);
    if (!operation.trimmed().isEmpty())
        put(u"operation"_s, operation.trimmed());
    if (!endpoint.trimmed().isEmpty())
        put(u"endpoint"_s, endpoint.trimmed());
    if (statusCode)
        put(u"http.status_code"_s, QString::number(*statusCode));
    if (!category.trimmed().isEmpty())
        put(u"error.category"_s, category);
    for (const auto &pair : tags)
        put(pair.first, pair.second);
    return out;
}

QVariantMap QentAppException::sentryExtra() const
{
    QVariantMap out;
    if (!operation.trimmed().isEmpty())
        out.insert(u"operation"_s, operation.trimmed());
    if (!endpoint.trimmed().isEmpty())
        out.insert(u"endpoint"_s, endpoint.trimmed());
    if (statusCode)
        out.insert(u"statusCode"_s, *statusCode);
    if (!category.trimmed().isEmpty())
        out.insert(u"category"_s, category);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace osvara::core
