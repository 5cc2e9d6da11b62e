#pragma once
// A plain HTTP server on the loopback interface for tests: it records every request it sees (the
// path and query of each) and answers a path with the body given for it, under an optional declared length
// that may lie (a huge Content-Length with a short body); an unknown path gets 404.
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace osvara::test {

class LocalHttpServer : public QObject {
public:
    LocalHttpServer()
    {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection())
                serve(socket);
        });
    }

    bool listening() const { return _server.isListening(); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path));
    }
    // declaredLength -1: the body's own length; -2: none, the close ends the body.
    void answer(const QString &path, const QByteArray &body, const QByteArray &contentType,
                qint64 declaredLength = -1)
    {
        _answers.insert(path, Answer{body, contentType, declaredLength, {}});
    }
    void redirect(const QString &path, const QByteArray &location)
    {
        _answers.insert(path, Answer{{}, {}, -1, location});
    }
    // Every request path seen so far, in order.
    const QStringList &requests() const { return _requests; }

private:
    struct Answer {
        QByteArray body;
        QByteArray contentType;
        qint64 declaredLength;
        QByteArray location; // set: a 302 to this address
    };

    void serve(QTcpSocket *socket)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray &pending = _pending[socket];
            pending += socket->readAll();
            const qsizetype end = pending.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
            _pending.remove(socket);
            const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
            _requests.append(path);
            // Answered by path alone; the query is only recorded.
            const auto found = _answers.constFind(path.section(u'?', 0, 0));
            QByteArray head;
            QByteArray body;
            if (found == _answers.constEnd()) {
                head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
            } else if (!found->location.isEmpty()) {
                head = "HTTP/1.1 302 Found\r\nLocation: " + found->location + "\r\nContent-Length: 0\r\n";
            } else {
                body = found->body;
                const qint64 length = found->declaredLength >= 0 ? found->declaredLength : body.size();
                head = "HTTP/1.1 200 OK\r\nContent-Type: " + found->contentType + "\r\n";
                if (found->declaredLength != -2)
                    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
            }
            socket->write(head + "Connection: close\r\n\r\n" + body);
            socket->flush();
            socket->disconnectFromHost();
        });
    }

    QTcpServer _server;
    QHash<QString, Answer> _answers;
    QHash<QTcpSocket *, QByteArray> _pending;
    QStringList _requests;
};

} // namespace osvara::test
