#pragma once
// A private instance of the stand-in backend for one test: started on a free loopback port below the
// ephemeral range, stopped at the end.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace osvara::test {

class DevServer {
public:
    DevServer();
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    // Starts the server (again on the same port and data directory after a stop); false when it did not come
    // up.
    bool start();
    void stop();
    bool restart();

    int port() const { return _port; }
    QUrl url(const QString &path = {}) const;

    // Synchronous helpers for the control API (/__control/...).
    QJsonObject post(const QString &path, const QJsonObject &body = {});
    QJsonObject get(const QString &path);
    // The requests the backend logged since its reset (control calls are never logged), oldest first; with a
    // method only that method's, with a path only those whose path begins with it.
    QList<QJsonObject> requests(const QString &method = {}, const QString &pathPrefix = {});

private:
    // Starts node listening on that port; false when it did not come up there.
    bool launch(int port);

    std::unique_ptr<QProcess> _process;
    QTemporaryDir _dataDir;
    int _port = 0;
};

} // namespace osvara::test
