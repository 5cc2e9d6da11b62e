/*
 * A plain TCP server takes every connection first, then either answers it with a bare HTTP status
 * or hands the socket to a WebSocket server for the upgrade. An upgraded socket gets the opening
 * packet, and its text messages are told apart by their two-digit prefix. The mode is read when a
 * connection arrives and again when the socket.io connect arrives, so a test sets it before the
 * client tries. Everything runs from Qt signals, so the test has to keep the event loop turning.
 */
#pragma once
// A scripted realtime gateway on a loopback port. It answers the WebSocket upgrade with an HTTP
// status, or refuses the socket.io connect with a CONNECT_ERROR, or accepts it and acknowledges
// every request with an empty resume reply; closed, it refuses the TCP connection itself.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <memory>

namespace osvara::chat::test {

class FakeSocketGateway {
public:
    enum class Mode { accept, httpStatus, connectError };

    FakeSocketGateway()
    {
        QObject::connect(&_tcp, &QTcpServer::newConnection, &_tcp, [this] { onTcpConnection(); });
        QObject::connect(&_ws, &QWebSocketServer::newConnection, &_ws, [this] { onWebSocket(); });
        _tcp.listen(QHostAddress::LocalHost);
        // Kept because serverPort() returns 0 once the server is closed, while address() and
        // reopen() still need the number.
        _port = _tcp.serverPort();
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }
    // Closed: connections are refused; open again on the same port.
    void close() { _tcp.close(); }
    // False when the port cannot be bound again, for example because another process has taken it
    // meanwhile.
    bool reopen() { return _tcp.listen(QHostAddress::LocalHost, _port); }
    // Drops every open socket, as a gateway that goes away.
    void dropSockets()
    {
        // A socket that disconnected has deleted itself, which turns its entry null, so null
        // entries are skipped here and in emitEvent().
        for (const QPointer<QWebSocket> &s : std::as_const(_sockets))
            if (s)
                s->abort();
        _sockets.clear();
    }

    // One socket.io event to every open socket, as the gateway pushes it.
    void emitEvent(const QString &event, const QJsonValue &data)
    {
        // The prefix is 4 for a message and 2 for an event: event "x" with data {"a":1} goes out
        // as 42["x",{"a":1}].
        const QString frame =
            QStringLiteral("42") +
            QString::fromUtf8(QJsonDocument(QJsonArray{event, data}).toJson(QJsonDocument::Compact));
        for (const QPointer<QWebSocket> &s : std::as_const(_sockets))
            if (s)
                s->sendTextMessage(frame);
    }

    Mode mode = Mode::accept;
    int status = 503;
    QJsonObject connectError{{QStringLiteral("message"), QStringLiteral("Unauthorized")}};
    int upgrades = 0;   // upgrade requests received
    QStringList tokens; // the token of every socket.io connect, in order

private:
    void onTcpConnection()
    {
        while (QTcpSocket *socket = _tcp.nextPendingConnection()) {
            // Counted before any byte is read, so attempts answered with an HTTP status count as
            // well.
            ++upgrades;
            if (mode != Mode::httpStatus) {
                _ws.handleConnection(socket);
                continue;
            }
            // Copied now, so a later change of status does not alter the answer to this
            // connection.
            const int code = status;
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, code] {
                // The request may arrive in pieces, so they are gathered until the blank line that
                // ends the headers.
                request->append(socket->readAll());
                if (!request->contains("\r\n\r\n"))
                    return;
                const QByteArray reason = code == 401 ? "Unauthorized" : "Service Unavailable";
                socket->write("HTTP/1.1 " + QByteArray::number(code) + ' ' + reason +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void onWebSocket()
    {
        while (QWebSocket *socket = _ws.nextPendingConnection()) {
            _sockets << socket;
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [this, socket](const QString &text) { onText(socket, text); });
            socket->sendTextMessage(QStringLiteral(
                R"(0{"sid":"fake","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})"));
        }
    }

    void onText(QWebSocket *socket, const QString &text)
    {
        // The auth object follows the prefix: 40{"token":"first"} appends "first". A connect
        // without a token appends an empty string, so the list still has one entry per connect.
        if (text.startsWith(QStringLiteral("40"))) {
            const QJsonObject auth = QJsonDocument::fromJson(text.mid(2).toUtf8()).object();
            tokens << auth.value(QStringLiteral("token")).toString();
            if (mode == Mode::connectError)
                socket->sendTextMessage(
                    QStringLiteral("44") +
                    QString::fromUtf8(QJsonDocument(connectError).toJson(QJsonDocument::Compact)));
            else
                socket->sendTextMessage(QStringLiteral(R"(40{"sid":"fake-socket"})"));
            return;
        }
        if (text.startsWith(QStringLiteral("42"))) {
            const qsizetype open = text.indexOf(u'[');
            // The acknowledgement id is whatever stands between the prefix and the array. For
            // 427["m",{}] the bracket is at 3, so the id is the one character "7" and the reply
            // starts with 437. For 42["m"] it is empty: the client wants no reply.
            const QString ackId = text.mid(2, open - 2);
            if (ackId.isEmpty())
                return;
            const QJsonArray reply{QJsonObject{
                {QStringLiteral("ok"), true},
                {QStringLiteral("payload"), QJsonObject{{QStringLiteral("conversations"), QJsonArray()}}}}};
            socket->sendTextMessage(QStringLiteral("43") + ackId +
                                    QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        }
    }

    QTcpServer _tcp;
    // This server does not listen itself; its sockets come from _tcp through handleConnection().
    QWebSocketServer _ws{QStringLiteral("fake gateway"), QWebSocketServer::NonSecureMode};
    QList<QPointer<QWebSocket>> _sockets;
    quint16 _port = 0;
};

} // namespace osvara::chat::test
