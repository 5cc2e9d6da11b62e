/*
 * Lets one process own the instance socket and has later launches hand it a single line. claim
 * tries the lock: the winner listens, while a loser goes on to forward, which sends its line and
 * waits in a local event loop for the reply. On the owner's side serve gathers bytes up to a
 * newline, and answer turns them into signals and a reply. Connect the signals before the event
 * loop runs, since a line is acknowledged whether or not anything listens.
 */
#include "host/single_instance.h"

#include "host/launch_link.h"

#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>
#include <memory>
#include <optional>
#include <sys/un.h>

using namespace Qt::StringLiterals;

namespace osvara::host {

namespace {

// A line holds at most the longest link in UTF-8, then its newline.
constexpr qsizetype kMaxLineBytes = LaunchLink::maxLength * 4;
constexpr int kRetryMs = 20;
// forward compares the whole reply with this, newline included, so a partial "ok" is not yet a
// success.
const QByteArray kAcknowledged = "ok\n";

} // namespace

// Members are built in the order of their declaration, so _lockPath has to be declared before
// _lock, which is made from it.
SingleInstance::SingleInstance(const QString &folder, QString webHost, QObject *parent)
    : QObject(parent), _folder(folder), _webHost(std::move(webHost)),
      _socketPath(folder.isEmpty() ? QString() : folder + u"/osvara.sock"_s),
      _lockPath(folder.isEmpty() ? QString() : folder + u"/osvara.lock"_s), _lock(_lockPath)
{
    // Only a lock whose process is gone is stale, however old it is.
    _lock.setStaleLockTime(0);
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = _server.nextPendingConnection())
            serve(socket);
    });
}

SingleInstance::Claim SingleInstance::claim(const QString &line)
{
    if (_folder.isEmpty())
        return {Outcome::failed, u"Osvara has no private folder for its instance socket."_s};
    // Counted in encoded bytes, with room for the closing NUL: on Linux sun_path holds 108 bytes,
    // so 107 is the longest path that passes.
    if (QFile::encodeName(_socketPath).size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
        return {Outcome::failed, u"The instance socket path %1 is too long."_s.arg(_socketPath)};
    if (_lock.tryLock(0)) {
        // Holding the lock, whatever sits at the socket's path is left from an instance that ended.
        QLocalServer::removeServer(_socketPath);
        // Has to come before listen, which applies the access rights as it makes the socket.
        _server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!_server.listen(_socketPath)) {
            const QString why = _server.errorString();
            // While the lock is held, later launches take this process for a running instance and
            // wait for an answer until their deadline.
            _lock.unlock();
            return {Outcome::failed, u"Osvara cannot listen on %1: %2"_s.arg(_socketPath, why)};
        }
        return {Outcome::first, {}};
    }
    switch (_lock.error()) {
    case QLockFile::LockFailedError:
        return forward(line);
    case QLockFile::PermissionError:
        return {Outcome::failed,
                u"Osvara cannot write its lock file %1: permission denied."_s.arg(_lockPath)};
    default:
        return {Outcome::failed, u"Osvara cannot take its lock file %1."_s.arg(_lockPath)};
    }
}

SingleInstance::Claim SingleInstance::forward(const QString &line)
{
    QLocalSocket socket;
    QEventLoop loop;
    QTimer deadline;
    QTimer retry;
    deadline.setSingleShot(true);
    retry.setSingleShot(true);
    retry.setInterval(kRetryMs);
    QByteArray reply;
    std::optional<Claim> result;
    // The first result stands. Later signals, such as the disconnect that follows a reply or the
    // abort below, change nothing.
    auto finish = [&](Claim claim) {
        if (result)
            return;
        result = std::move(claim);
        loop.quit();
    };
    // With no link this is a lone newline, which answer reads as a plain activation.
    const QByteArray payload = line.toUtf8() + '\n';
    connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(payload); });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError error) {
        // The first instance holds the lock but may not listen yet.
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError) {
            // The deadline keeps running across retries and so bounds them.
            retry.start();
            return;
        }
        // The disconnected handler gives the result for this case.
        if (error == QLocalSocket::PeerClosedError)
            return;
        finish({Outcome::failed,
                u"Osvara is running but its instance socket failed: %1"_s.arg(socket.errorString())});
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        // The reply can come in pieces and is capped at 256 bytes: with 250 held, at most 6 more
        // are read.
        reply += socket.read(256 - reply.size());
        if (reply == kAcknowledged)
            finish({Outcome::forwarded, {}});
        else if (reply.endsWith('\n') || reply.size() >= 256)
            finish({Outcome::failed, u"The running Osvara did not take this launch: %1"_s.arg(
                                         QString::fromUtf8(reply).trimmed())});
    });
    connect(&socket, &QLocalSocket::disconnected, &loop, [&] {
        finish({Outcome::failed, u"The running Osvara closed the connection without answering."_s});
    });
    connect(&retry, &QTimer::timeout, &loop, [&] { socket.connectToServer(_socketPath); });
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        finish(
            {Outcome::failed,
             u"Osvara is already running but did not answer within %1 ms; this launch ends and leaves it in place."_s
                 .arg(_answerTimeoutMs)});
    });
    deadline.start(_answerTimeoutMs);
    socket.connectToServer(_socketPath);
    // finish may already have run inside connectToServer. Its quit has no effect on a loop that is
    // not running, and exec would then wait for good, as finish ignores the deadline once a result
    // is set.
    if (!result)
        loop.exec();
    socket.abort();
    return *result;
}

void SingleInstance::serve(QLocalSocket *socket)
{
    struct Pending {
        QByteArray bytes;
        bool answered = false;
    };
    // Shared with the readyRead handler, so it lasts as long as that connection does.
    auto pending = std::make_shared<Pending>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, pending] {
        if (pending->answered) {
            socket->readAll(); // one line per connection; the rest is not read
            return;
        }
        // Reads at most one byte past the limit: 4096 * 4 is 16384 bytes of line, so 16385 bytes
        // without a newline prove it too long.
        pending->bytes += socket->read(kMaxLineBytes + 1 - pending->bytes.size());
        const qsizetype end = pending->bytes.indexOf('\n');
        if (end < 0 && pending->bytes.size() <= kMaxLineBytes)
            return;
        // Set before any signal goes out, so bytes that arrive while a handler runs are not taken
        // for another line.
        pending->answered = true;
        QByteArray reply;
        if (end < 0) {
            const QString why = u"a line longer than %1 bytes"_s.arg(kMaxLineBytes);
            emit lineRefused(why);
            reply = "refused: " + why.toUtf8() + '\n';
        } else {
            reply = answer(pending->bytes.left(end));
        }
        socket->write(reply);
        // Closes once the reply has been written out; the disconnect then deletes the socket.
        socket->disconnectFromServer();
    });
}

QByteArray SingleInstance::answer(const QByteArray &line)
{
    // Handled before refuse, which would turn an empty text away.
    if (line.isEmpty()) {
        emit activationRequested();
        return kAcknowledged;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode works lazily: the conversion to QString does the decoding, so hasError means
    // something only after this line.
    const QString text = decoder.decode(line);
    const QString why =
        decoder.hasError() ? u"the line is not UTF-8 text"_s : LaunchLink::refuse(text, _webHost);
    if (!why.isEmpty()) {
        emit lineRefused(why);
        return "refused: " + why.toUtf8() + '\n';
    }
    // The link goes out before the activation, so its handler is called before the window is
    // raised.
    emit linkReceived(text);
    emit activationRequested();
    return kAcknowledged;
}

} // namespace osvara::host
