/*
 * Answers network requests with a PNG drawn in memory. createRequest encodes the picture and hands
 * its bytes to a reply that keeps them and serves them through readData. The reply's signals
 * follow from the event loop, after the caller has received the reply.
 */
#include "canned_image_network.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkReply>
#include <QTimer>

namespace osvara::test {
namespace {

class CannedReply : public QNetworkReply {
public:
    CannedReply(const QNetworkRequest &request, QByteArray body, QObject *parent)
        : QNetworkReply(parent), _body(std::move(body))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly);
        setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("image/png"));
        setHeader(QNetworkRequest::ContentLengthHeader, _body.size());
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        // The zero timer delays these signals until control returns to the event loop. Emitted in
        // the constructor, they would come before anyone could connect.
        QTimer::singleShot(0, this, [this] {
            emit metaDataChanged();
            emit readyRead();
            emit downloadProgress(_body.size(), _body.size());
            setFinished(true);
            emit finished();
        });
    }
    void abort() override {}
    // The base class adds what QIODevice has already buffered, which _at has moved past.
    qint64 bytesAvailable() const override { return _body.size() - _at + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, qint64(_body.size()) - _at);
        // Returning -1 means end of data: the whole body is there from the start, so nothing more
        // can arrive.
        if (n <= 0)
            return -1;
        memcpy(data, _body.constData() + _at, size_t(n));
        _at += n;
        return n;
    }

private:
    QByteArray _body;
    qint64 _at = 0;
};

} // namespace

QNetworkReply *CannedImageNetwork::createRequest(Operation, const QNetworkRequest &request, QIODevice *)
{
    ++requests;
    QImage image(request.url().toString().contains(u"wide") ? QSize(400, 100) : QSize(64, 48),
                 QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return new CannedReply(request, png, this);
}

} // namespace osvara::test
