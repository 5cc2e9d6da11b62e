#pragma once
// Receives the provider's redirect on a loopback port: answers one request to the expected path
// with a short page and hands over its parameters (query, or a posted form). Listens on 127.0.0.1
// only; requests to other paths are answered 404 and ignored, a request above 64 KiB is answered 413.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace osvara::session {

class LoopbackRedirectListener : public QObject {
    Q_OBJECT
public:
    explicit LoopbackRedirectListener(QString path, QObject *parent = nullptr);

    // Starts listening on a free port; false when no port could be opened.
    bool listen();
    void close();
    QUrl redirectUri() const;

signals:
    // Parameters of a redirect that reached the expected path.
    void redirected(const QHash<QString, QString> &parameters);

private:
    void serve(QTcpSocket *socket);
    QTcpServer _server;
    QString _path;
};

} // namespace osvara::session
