#include "dev_server.h"

#include "wait.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace osvara::test {

DevServer::DevServer() = default;

DevServer::~DevServer()
{
    // Members are destroyed in reverse order, `_dataDir` before `_process`, so without this the
    // directory would be removed under a running server.
    stop();
}

namespace {

// Outgoing connections take their local ports from the kernel's ephemeral range, so a server that is
// restarted on its port listens below that range: no connection made while it is down can take the port.
std::pair<int, int> portsBelowEphemeralRange()
{
    int low = 32768;
    QFile range(u"/proc/sys/net/ipv4/ip_local_port_range"_s);
    if (range.open(QIODevice::ReadOnly)) {
        // The file holds two numbers parted by whitespace: "32768 60999" gives 32768. Text that is
        // no number gives 0 and leaves the default in force.
        const int first = range.readAll().simplified().split(' ').value(0).toInt();
        if (first > 4096)
            low = first;
    }
    // With 32768 this is 22768 to 32768, the upper end excluded by bounded(). The floor of 1024
    // keeps a low range out of the privileged ports.
    return {std::max(1024, low - 10000), low};
}

} // namespace

bool DevServer::start()
{
    if (_port > 0)
        return launch(_port);
    // A port another test's server holds makes node exit at once; another is tried.
    const auto [from, to] = portsBelowEphemeralRange();
    for (int attempt = 0; attempt < 20; ++attempt)
        if (launch(int(QRandomGenerator::global()->bounded(from, to))))
            return true;
    return false;
}

bool DevServer::launch(int port)
{
    stop();
    const QString portFile = _dataDir.filePath(u"port"_s);
    // A file left by the previous run would end the wait below before the new server listens.
    QFile::remove(portFile);
    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process->setStandardOutputFile(QProcess::nullDevice());
    const QString node = qEnvironmentVariable("OSVARA_NODE", u"node"_s);
    _process->start(node, {QStringLiteral(OSVARA_DEVSERVER_MAIN), u"--port"_s, QString::number(port),
                           u"--port-file"_s, portFile, u"--data"_s, _dataDir.filePath(u"data"_s)});
    if (!_process->waitForStarted(hangTimeoutMs))
        return false;
    // Node takes seconds to start on a loaded machine; a server that exits (its port taken) ends the wait.
    waitFor([&] { return QFile::exists(portFile) || _process->state() == QProcess::NotRunning; });
    // The wait ends on the file, on node's exit or on its time limit; whether the file opens tells
    // these apart.
    QFile f(portFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const int listening = f.readAll().trimmed().toInt();
    if (listening != port)
        return false;
    _port = listening;
    return true;
}

// Asks first and kills after three seconds. `_port` is kept, which lets the next start return to
// it.
void DevServer::stop()
{
    if (!_process)
        return;
    _process->terminate();
    if (!_process->waitForFinished(3000)) {
        _process->kill();
        _process->waitForFinished(3000);
    }
    _process.reset();
}

bool DevServer::restart()
{
    // No stop is needed here, since launch() stops the running process first.
    return start();
}

QUrl DevServer::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:%1%2"_s.arg(_port).arg(path));
}

namespace {
// A null body sends a GET, any other a POST. The HTTP status is not looked at; a reply that is no
// JSON object gives an empty one.
QJsonObject send(const QUrl &url, const QByteArray *body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    QNetworkReply *reply = body ? manager.post(request, *body) : manager.get(request);
    waitFor([&] { return reply->isFinished(); });
    QJsonObject result = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return result;
}
} // namespace

QJsonObject DevServer::post(const QString &path, const QJsonObject &body)
{
    const QByteArray data = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return send(url(path), &data);
}

QJsonObject DevServer::get(const QString &path)
{
    return send(url(path), nullptr);
}

QList<QJsonObject> DevServer::requests(const QString &method, const QString &pathPrefix)
{
    QList<QJsonObject> out;
    for (const QJsonValue value : get(u"/__control/requests"_s).value(u"requests"_s).toArray()) {
        const QJsonObject request = value.toObject();
        if ((method.isEmpty() || request.value(u"method"_s).toString() == method) &&
            request.value(u"path"_s).toString().startsWith(pathPrefix))
            out << request;
    }
    return out;
}

} // namespace osvara::test
