/*
 * Supplies QML engines with network managers that let through only requests carrying the app's own
 * mark. The mark is a request attribute set by markAppStarted and tested in createRequest, so it
 * must be set before the request is handed to a manager. Marked requests go to the network or to a
 * fixture file; others get a reply that has already failed.
 */
#include "shared/app_network_access_factory.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QSet>

using namespace Qt::StringLiterals;

namespace osvara::shared {

namespace {

Q_LOGGING_CATEGORY(lcRefusedLoads, "osvara.network.refused")

constexpr auto appStartedAttribute = static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 71);

// A reply that fails at once, without touching the network.
class RefusedReply : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(QNetworkReply::ContentAccessDenied, u"The app does not load this address"_s);
        // Finished is set at once, while the signals below are queued: the caller receives the
        // reply only after the constructor returns and could not have connected earlier. With this
        // as context, a reply deleted in the meantime drops the queued call.
        setFinished(true);
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit errorOccurred(QNetworkReply::ContentAccessDenied);
                emit finished();
            },
            Qt::QueuedConnection);
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    // -1 tells a reader that no data will come.
    qint64 readData(char *, qint64) override { return -1; }
};

// The set is shared by all managers in the process, which may run on different threads, hence the
// mutex. An address without a host, such as a data: one, is counted under its scheme.
void noteRefusal(const QUrl &url)
{
    static QMutex mutex;
    static QSet<QString> hosts;
    const QString host = url.host().isEmpty() ? url.scheme() : url.host().toLower();
    {
        QMutexLocker lock(&mutex);
        if (hosts.contains(host))
            return;
        hosts.insert(host);
    }
    // Logged after the lock is released, so other threads do not wait for the output.
    qCWarning(lcRefusedLoads).noquote() << "Refused a load the app did not start, from" << host;
}

class RefusingNetworkAccessManager : public QNetworkAccessManager {
public:
    RefusingNetworkAccessManager(const FixturePictures *pictures, QObject *parent)
        : QNetworkAccessManager(parent), _pictures(pictures)
    {}

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        if (AppNetworkAccessFactory::isAppStarted(request)) {
            // Only a GET can be answered from the folder. Without a folder or a matching file, the
            // request goes on unchanged.
            if (const auto file = _pictures && operation == GetOperation ? _pictures->fileFor(request.url())
                                                                         : std::nullopt) {
                // The copy keeps the headers and attributes and changes only the address.
                QNetworkRequest local(request);
                local.setUrl(*file);
                return QNetworkAccessManager::createRequest(operation, local, outgoingData);
            }
            return QNetworkAccessManager::createRequest(operation, request, outgoingData);
        }
        noteRefusal(request.url());
        return new RefusedReply(operation, request, this);
    }

private:
    // Not owned: it points into the factory, which must outlive its managers. Null means no
    // fixture folder.
    const FixturePictures *_pictures;
};

} // namespace

AppNetworkAccessFactory::AppNetworkAccessFactory(const QString &fixturePictures) : _pictures(fixturePictures)
{}

QNetworkAccessManager *AppNetworkAccessFactory::create(QObject *parent)
{
    return new RefusingNetworkAccessManager(_pictures.isEmpty() ? nullptr : &_pictures, parent);
}

void AppNetworkAccessFactory::markAppStarted(QNetworkRequest &request)
{
    request.setAttribute(appStartedAttribute, true);
}

bool AppNetworkAccessFactory::isAppStarted(const QNetworkRequest &request)
{
    // A request without the attribute yields an invalid variant, which reads as false, so unmarked
    // requests are refused by default.
    return request.attribute(appStartedAttribute).toBool();
}

void AppNetworkAccessFactory::install(QQmlEngine &engine)
{
    // The engine does not take ownership of a factory, so one static instance serves every engine
    // passed here.
    static AppNetworkAccessFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
}

void AppNetworkAccessFactory::installWithFixturePictures(QQmlEngine &engine, const QString &folder)
{
    // Kept for as long as the process runs, as the engine may ask it for managers until its end.
    auto *factory = new AppNetworkAccessFactory(folder);
    engine.setNetworkAccessManagerFactory(factory);
}

} // namespace osvara::shared
