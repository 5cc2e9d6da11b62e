/*
 * Runs the chat upload service against the suite's own server and records what it reports on the
 * way. SetUp points the shared HTTP client at that server, so the repository and services built on
 * it send their requests there. A test makes a file in the temporary directory, may set a failure
 * rule, then calls upload(), which clears the old recordings and waits for the result. Afterwards
 * it can compare the recorded progress and states with the requests the server saw.
 */
#pragma once
// A pipeline against a private stand-in backend, files made on the fly, and the process's memory.
#include "dev_server_suite.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/chat/model/upload/chat_upload_service.h"
#include "wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

namespace osvara::test {

// Resident memory of this process in bytes, from the kernel's own accounting.
inline qint64 residentBytes()
{
    // This path exists on Linux. Elsewhere the open fails and the result is 0, which means "not
    // known" rather than "no memory used".
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For "VmRSS:   10240 kB", mid(6) drops the label, trimming and splitting leave "10240",
        // and the factor 1024 turns kB into 10485760 bytes.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// A file of `size` bytes with a position-dependent pattern, written in 1 MiB chunks.
inline QString makeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // An empty path tells the caller that the file could not be created.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The chunk size must stay a multiple of 4, because the fill loop copies four bytes at a time
    // and would otherwise write past the end.
    QByteArray chunk(1 << 20, '\0');
    qint64 written = 0;
    // A fixed seed gives the same bytes on every run. It must not be zero, since the shifts and
    // XORs below would then yield zeros forever. The value carries on from chunk to chunk, so the
    // chunks differ.
    quint32 x = 2463534242u;
    while (written < size) {
        for (int i = 0; i < chunk.size(); i += 4) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            std::memcpy(chunk.data() + i, &x, 4);
        }
        // The last chunk is cut to fit: 1.5 MiB is written as 1048576 and then 524288 bytes. A
        // size of 0 skips the loop and leaves an empty file.
        const qint64 n = std::min<qint64>(chunk.size(), size - written);
        f.write(chunk.constData(), n);
        written += n;
    }
    return path;
}

// One state callback of an upload. The fields follow the order of the callback's arguments, which
// the brace initialisation in upload() relies on.
struct StateEvent {
    QString path;
    chat::ChatUploadPhase phase;
    std::optional<double> fraction;
    std::optional<QString> uploadId;
};

class UploadFixture : public DevServerSuite<> {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line asks the server for its
        // address.
        DevServerSuite::SetUp();
        client->setBaseUrl(server->url().toString());
    }

    chat::ChatUploadService::Result upload(const QStringList &paths,
                                           const QHash<QString, QString> &resume = {},
                                           const chat::ChatUploadService::CancelTokens &tokens = {},
                                           int timeoutMs = 60000)
    {
        // Each call starts with empty recordings, so a test that uploads twice must read the first
        // results before the second call.
        progress.clear();
        states.clear();
        return await(uploads.uploadInboundAttachments(
                         paths, tokens,
                         [this](const QString &p, double f) {
                             progress.append({p, f});
                         },
                         [this](const QString &p, chat::ChatUploadPhase ph, std::optional<double> f,
                                std::optional<QString> id) {
                             states.append({p, ph, f, id});
                             // The hook runs inside the callback, while the upload is still going
                             // on, so a test can react to a given phase. Its argument refers into
                             // the list and may dangle after the next append; copy it to keep it.
                             if (onState)
                                 onState(states.last());
                         },
                         resume),
                     timeoutMs);
    }

    // Requests the backend saw, as (method, path).
    QList<QPair<QString, QString>> seen(const QString &prefix = {})
    {
        // The default empty prefix matches every path.
        QList<QPair<QString, QString>> out;
        const QJsonArray all =
            server->get(QStringLiteral("/__control/requests")).value(QStringLiteral("requests")).toArray();
        for (const auto &r : all) {
            const QString path = r[QStringLiteral("path")].toString();
            if (path.startsWith(prefix))
                out.append({r[QStringLiteral("method")].toString(), path});
        }
        return out;
    }
    QJsonObject fail(QJsonObject rule) { return server->post(QStringLiteral("/__control/fail"), rule); }

    QTemporaryDir dir;
    // Shared with the repository below, which is why setting the base URL in SetUp reaches the
    // uploads. Client, service and uploads are built in this order, each from the one before.
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::shared_ptr<chat::MessageNetworkService> service = std::make_shared<chat::MessageNetworkService>(
        core::QentLogger::load(QStringLiteral("MessageService")),
        std::make_shared<chat::MessageNetworkRepository>(client));
    chat::ChatUploadService uploads{service};
    QList<QPair<QString, double>> progress;
    QList<StateEvent> states;
    std::function<void(const StateEvent &)> onState;
};

} // namespace osvara::test

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
