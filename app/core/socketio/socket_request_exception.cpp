/*
 * Turns one failed gateway request into the parts of an error report: ordered tags, ordered extras
 * (also as a map) and a fingerprint for grouping. Each is computed afresh from the fields and
 * changes nothing. The server's error code joins them only when it holds more than blanks.
 */
#include "core/socketio/socket_request_exception.h"

using namespace Qt::StringLiterals;

namespace osvara::session {
namespace {

QString trimmedCode(const std::optional<QString> &code)
{
    return code ? code->trimmed() : QString();
}

} // namespace

QList<QPair<QString, QString>> SocketRequestException::sentryTags() const
{
    QList<QPair<QString, QString>> tags{
        {u"handled"_s, u"true"_s},
        {u"operation"_s, u"socket."_s + method},
        {u"socket.method"_s, method},
        {u"error.category"_s, category},
    };
    // Only the test trims: a code " E42 " counts as present and is appended with its spaces, while
    // "  " is left out.
    if (!trimmedCode(code).isEmpty())
        tags.append({u"socket.error_code"_s, *code});
    return tags;
}

QList<QPair<QString, QVariant>> SocketRequestException::sentryExtraInOrder() const
{
    QList<QPair<QString, QVariant>> extra{
        {u"method"_s, method},
        {u"requestId"_s, requestId},
        {u"category"_s, category},
    };
    if (timeout)
        extra.append({u"timeoutMs"_s, qlonglong(timeout->count())});
    if (!trimmedCode(code).isEmpty())
        extra.append({u"code"_s, *code});
    return extra;
}

QVariantMap SocketRequestException::sentryExtra() const
{
    // QVariantMap sorts by key, so the order of insertion ends here; sentryExtraInOrder keeps it.
    QVariantMap extra;
    for (const auto &[key, value] : sentryExtraInOrder())
        extra.insert(key, value);
    return extra;
}

QStringList SocketRequestException::sentryFingerprint() const
{
    QStringList fingerprint{u"{{ default }}"_s, u"socket"_s, method, category};
    if (!trimmedCode(code).isEmpty())
        fingerprint.append(*code);
    return fingerprint;
}

} // namespace osvara::session
