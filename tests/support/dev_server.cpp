#include "dev_server.h"

#include "wait.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace osvara::test {

DevServer::DevServer() = default;

DevServer::~DevServer()
{
    stop();
}

bool DevServer::start()
{
    stop();
    const QString portFile = _dataDir.filePath(u"port"_s);
    QFile::remove(portFile);
    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process->setStandardOutputFile(QProcess::nullDevice());
    const QString node = qEnvironmentVariable("OSVARA_NODE", u"node"_s);
    _process->start(node, {QStringLiteral(OSVARA_DEVSERVER_MAIN), u"--port"_s, QString::number(_port),
                           u"--port-file"_s, portFile, u"--data"_s, _dataDir.filePath(u"data"_s)});
    if (!_process->waitForStarted(5000))
        return false;
    const bool up = waitFor([&] { return QFile::exists(portFile); }, 10000);
    if (!up)
        return false;
    QFile f(portFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    _port = f.readAll().trimmed().toInt();
    return _port > 0;
}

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
    return start();
}

QUrl DevServer::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:%1%2"_s.arg(_port).arg(path));
}

namespace {
QJsonObject send(const QUrl &url, const QByteArray *body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    QNetworkReply *reply = body ? manager.post(request, *body) : manager.get(request);
    waitFor([&] { return reply->isFinished(); }, 10000);
    const QJsonObject result = QJsonDocument::fromJson(reply->readAll()).object();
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

} // namespace osvara::test
