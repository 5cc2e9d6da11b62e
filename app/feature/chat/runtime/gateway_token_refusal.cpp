/*
 * Tells a refused token from other connect failures by the texts the error carries. Only errors of
 * kind connectError can count as a refusal. A "websocket error" is judged by the HTTP status in
 * its description alone; for the others, the strings gathered from the payload are searched for
 * words about tokens.
 */
#include "feature/chat/runtime/gateway_token_refusal.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// The texts of a CONNECT_ERROR payload: the message, its data or code, one level deep.
void collectTexts(const QJsonValue &value, QStringList &out, int depth = 0)
{
    if (value.isString()) {
        out << value.toString();
        return;
    }
    // The payload's own fields are read at depth 1 and those of an object nested in it at depth 2;
    // objects below that are skipped, which bounds the recursion.
    if (!value.isObject() || depth > 1)
        return;
    const QJsonObject object = value.toObject();
    for (const QString &key : {u"message"_s, u"code"_s, u"type"_s, u"reason"_s, u"error"_s, u"data"_s})
        collectTexts(object.value(key), out, depth + 1);
    // A numeric code is not a string, so 401 is added here as "401" for the word search to find.
    if (object.value(u"code"_s).isDouble())
        out << QString::number(object.value(u"code"_s).toInt());
}

} // namespace

bool isGatewayTokenRefusal(const session::SocketConnectError &error)
{
    if (error.kind != session::SocketConnectError::Kind::connectError)
        return false;
    const QJsonObject object = error.data.toObject();
    // The WebSocket upgrade itself failed: only its HTTP status says whether the token was refused.
    if (object.value(u"message"_s).toString() == u"websocket error"_s) {
        static const QRegularExpression unauthorized(u"status code:? 401\\b"_s,
                                                     QRegularExpression::CaseInsensitiveOption);
        return unauthorized.match(object.value(u"description"_s).toString()).hasMatch();
    }
    QStringList texts;
    collectTexts(error.data, texts);
    // The error's own message counts only when the payload gave no text.
    if (texts.isEmpty())
        texts << error.message;
    static const QRegularExpression tokenWords(
        u"token|jwt|unauthori[sz]ed|unauthenticated|expired|credential|\\b401\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    return tokenWords.match(texts.join(u' ')).hasMatch();
}

} // namespace osvara::chat
