/*
 * Serves the last leg of a browser sign-in: a one-purpose HTTP server that turns the provider's
 * redirect into a signal. Call listen() before redirectUri(), since the port in that address
 * exists only once listening has begun. Each accepted socket gets its own buffer in serve(), which
 * gathers bytes until headers and body are complete, checks path and method, answers with a page
 * and then emits redirected().
 */
#include "core/service/socialAuth/loopback_redirect_listener.h"

#include <QTcpSocket>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace osvara::session {
namespace {

// Counts headers and body together.
constexpr qsizetype kMaxRequestBytes = 64 * 1024;

// In form encoding a plus means a blank, so pluses are replaced before percent decoding: "a+b%2Bc"
// becomes "a b+c". The other order would turn the real plus into a blank too. A repeated key keeps
// its last value.
QHash<QString, QString> parametersOf(const QString &encoded)
{
    QHash<QString, QString> out;
    QString plusDecoded = encoded;
    plusDecoded.replace(u'+', u' ');
    const QUrlQuery query(plusDecoded);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

void answer(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &html)
{
    socket->write(
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
        "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
        "Content-Length: " +
        QByteArray::number(html.size()) + "\r\n\r\n" + html);
    // Bytes still waiting are sent before the socket closes.
    socket->disconnectFromHost();
}

} // namespace

LoopbackRedirectListener::LoopbackRedirectListener(QString path, QObject *parent)
    : QObject(parent), _path(std::move(path))
{
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = _server.nextPendingConnection())
            serve(socket);
    });
}

bool LoopbackRedirectListener::listen()
{
    // Port 0 lets the system pick a free one.
    return _server.listen(QHostAddress::LocalHost, 0);
}

void LoopbackRedirectListener::close()
{
    _server.close();
}

QUrl LoopbackRedirectListener::redirectUri() const
{
    return QUrl(u"http://127.0.0.1:%1%2"_s.arg(_server.serverPort()).arg(_path));
}

void LoopbackRedirectListener::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Shared with the handler below, because a request may arrive in several pieces. Each piece
    // triggers a fresh parse from the start.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() > kMaxRequestBytes) {
            answer(socket, 413, "Payload Too Large", {});
            return;
        }
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Lines end in CR LF; splitting at LF leaves a CR that trimmed() removes.
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        qsizetype contentLength = 0;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
                bool ok = false;
                contentLength = line.mid(colon + 1).trimmed().toLongLong(&ok);
                if (!ok || contentLength < 0) {
                    answer(socket, 400, "Bad Request", {});
                    return;
                }
            }
        }
        // A body announced beyond the limit is refused at once, not waited for.
        if (headerEnd + 4 + contentLength > kMaxRequestBytes) {
            answer(socket, 413, "Payload Too Large", {});
            return;
        }
        // With headerEnd at 120 and a length of 30, the request is complete at 154 bytes.
        if (buffer->size() < headerEnd + 4 + contentLength)
            return; // the rest of a posted form is still coming
        const QByteArray method = requestLine.value(0);
        const QUrl target(QString::fromLatin1(requestLine.value(1)));
        if (target.path() != _path || (method != "GET" && method != "POST")) {
            answer(socket, 404, "Not Found", {});
            return;
        }
        // Still encoded here, so that an escaped "&" or "=" inside a value does not split it.
        QHash<QString, QString> parameters = parametersOf(target.query(QUrl::FullyEncoded));
        if (method == "POST") {
            const auto posted = parametersOf(QString::fromUtf8(buffer->mid(headerEnd + 4, contentLength)));
            // A posted value replaces a query value of the same name.
            for (auto it = posted.cbegin(); it != posted.cend(); ++it)
                parameters.insert(it.key(), it.value());
        }
        answer(socket, 200, "OK",
               "<!doctype html><meta charset=\"utf-8\"><title>Osvara</title>"
               "<body style=\"font-family:sans-serif;text-align:center;margin-top:20vh\">"
               "<h2>You can close this window</h2><p>Return to Osvara to continue.</p></body>");
        emit redirected(parameters);
    });
}

} // namespace osvara::session
