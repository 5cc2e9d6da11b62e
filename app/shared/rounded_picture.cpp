#include "shared/rounded_picture.h"

#include "core/http/url_policy.h"
#include "shared/app_network_access_factory.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::shared {

namespace {

// Decoded pictures by address and width, shared by every view so a row scrolled back draws at once.
// UI thread only; the cost is in KiB.
QCache<QString, QImage> &decodedPictures()
{
    static QCache<QString, QImage> cache(64 * 1024);
    return cache;
}

std::function<qint64()> &injectedClock()
{
    static std::function<qint64()> clock;
    return clock;
}

qint64 nowMs()
{
    if (const auto &clock = injectedClock())
        return clock();
    static const QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

// Network addresses whose fetch failed, and when. UI thread only.
QHash<QString, qint64> &failedFetches()
{
    static QHash<QString, qint64> failed;
    return failed;
}

// Whether that address failed within the memory; an older failure is forgotten.
bool failedLately(const QString &address)
{
    QHash<QString, qint64> &failed = failedFetches();
    const auto it = failed.find(address);
    if (it == failed.end())
        return false;
    if (nowMs() - *it < RoundedPicture::failureMemoryMs)
        return true;
    failed.erase(it);
    return false;
}

void rememberFailure(const QString &address)
{
    QHash<QString, qint64> &failed = failedFetches();
    // Bounded: past a few thousand broken addresses the oldest memories are not worth a sweep.
    if (failed.size() >= 4096)
        failed.clear();
    failed.insert(address, nowMs());
}

QNetworkAccessManager *fallbackNetwork()
{
    static auto *network = new QNetworkAccessManager(QCoreApplication::instance());
    return network;
}

QString cacheKey(const QUrl &url, int width)
{
    return url.toString() + u'@' + QString::number(width);
}

} // namespace

RoundedPicture::RoundedPicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

RoundedPicture::~RoundedPicture()
{
    dropReply();
}

void RoundedPicture::setSource(const QUrl &source)
{
    if (source == _source)
        return;
    _source = source;
    emit sourceChanged();
    restart();
}

void RoundedPicture::setDecodeWidth(int width)
{
    width = std::max(0, width);
    if (width == _decodeWidth)
        return;
    _decodeWidth = width;
    emit sourceChanged();
    restart();
}

void RoundedPicture::setLocalFileAllowed(bool allowed)
{
    if (allowed == _localFileAllowed)
        return;
    _localFileAllowed = allowed;
    emit sourceChanged();
    restart();
}

bool RoundedPicture::admits(const QUrl &url, bool localFileAllowed)
{
    if (!url.isValid())
        return false;
    if (url.isLocalFile())
        return localFileAllowed;
    if (url.scheme().compare(u"qrc"_s, Qt::CaseInsensitive) == 0)
        return true;
    return core::isHttpsOrLoopback(url);
}

void RoundedPicture::setAppearance(auto &field, auto value)
{
    if (field == value)
        return;
    field = value;
    emit appearanceChanged();
    update();
}

void RoundedPicture::setContain(bool contain)
{
    setAppearance(_contain, contain);
}
void RoundedPicture::setTopLeftRadius(qreal radius)
{
    setAppearance(_topLeft, radius);
}
void RoundedPicture::setTopRightRadius(qreal radius)
{
    setAppearance(_topRight, radius);
}
void RoundedPicture::setBottomLeftRadius(qreal radius)
{
    setAppearance(_bottomLeft, radius);
}
void RoundedPicture::setBottomRightRadius(qreal radius)
{
    setAppearance(_bottomRight, radius);
}
void RoundedPicture::setColor(const QColor &color)
{
    setAppearance(_color, color);
}
void RoundedPicture::setGradientColor(const QColor &color)
{
    setAppearance(_gradientColor, color);
}
void RoundedPicture::setScrimColor(const QColor &color)
{
    setAppearance(_scrimColor, color);
}

void RoundedPicture::setVideoSink(QVideoSink *sink)
{
    if (sink == _videoSink)
        return;
    if (_videoSink)
        _videoSink->disconnect(this);
    _videoSink = sink;
    emit sourceChanged();
    if (!sink)
        return;
    connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        const QImage image = frame.toImage();
        if (image.isNull())
            return;
        settle(image, _generation);
    });
}

void RoundedPicture::setZoom(qreal zoom)
{
    zoom = std::clamp<qreal>(std::isfinite(zoom) ? zoom : 1, 1, 4);
    if (zoom == _zoom)
        return;
    _zoom = zoom;
    emit appearanceChanged();
    updateTextureSize();
    update();
}

void RoundedPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    updateTextureSize();
}

void RoundedPicture::updateTextureSize()
{
    // The pixel ratio is applied on top of this by the painted item itself.
    const QSizeF wanted = size() * _zoom;
    setTextureSize(QSize(int(std::ceil(std::min<qreal>(wanted.width(), 4096))),
                         int(std::ceil(std::min<qreal>(wanted.height(), 4096)))));
}

void RoundedPicture::setStatus(Status status)
{
    if (status == _status)
        return;
    _status = status;
    emit statusChanged();
}

void RoundedPicture::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void RoundedPicture::restart()
{
    // Source and width arrive one by one from QML: one load follows them both.
    ++_generation;
    dropReply();
    if (!isComponentComplete() || _restartQueued)
        return;
    _restartQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _restartQueued = false;
            load();
        },
        Qt::QueuedConnection);
}

void RoundedPicture::dropReply()
{
    if (_reply) {
        _reply->disconnect(this);
        // Deleted, not aborted, after the events it has already posted: deleting a transfer cancels
        // it without an end of its own, where an abort could meet a failure the network thread has
        // already sent (an address that does not resolve) and report the reply's end twice.
        _reply->deleteLater();
    }
    _reply = nullptr;
}

void RoundedPicture::load()
{
    const quint64 generation = ++_generation;
    dropReply();
    if (_source.isEmpty()) {
        _picture = {};
        _pixelSize = {};
        setStatus(Null);
        update();
        return;
    }
    // Checked before the shared cache, so a vetted file drawn by one view never shows in another.
    if (!admits(_source, _localFileAllowed)) {
        settle({}, generation);
        return;
    }
    const QString key = cacheKey(_source, _decodeWidth);
    if (const QImage *cached = decodedPictures().object(key)) {
        settle(*cached, generation);
        return;
    }
    if (_source.isLocalFile() || _source.scheme().compare(u"qrc"_s, Qt::CaseInsensitive) == 0) {
        setStatus(Loading);
        const QString path = _source.isLocalFile() ? _source.toLocalFile() : u':' + _source.path();
        startDecode({}, path, key, generation);
        return;
    }
    const QString address = _source.toString();
    if (failedLately(address)) {
        settle({}, generation);
        return;
    }
    setStatus(Loading);
    QQmlEngine *engine = qmlEngine(this);
    QNetworkAccessManager *network = engine ? engine->networkAccessManager() : nullptr;
    QNetworkRequest request(_source);
    // Each hop of a redirect is held to the same rule as the address itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    AppNetworkAccessFactory::markAppStarted(request);
    _reply = (network ? network : fallbackNetwork())->get(request);
    QNetworkReply *reply = _reply;
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (admits(target, false))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // Ended once, after the signal that found it too big: aborting inside the network's own report
    // makes it report the end a second time.
    const auto stop = [reply] {
        if (reply->property("stopping").toBool())
            return;
        reply->setProperty("stopping", true);
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    // A declared size over the cap ends the transfer before its body arrives.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop] {
        bool known = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && declared > maxBytes)
            stop();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [stop](qint64 received, qint64) {
        if (received > maxBytes)
            stop();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, address, generation] {
        reply->deleteLater();
        if (_reply == reply)
            _reply = nullptr;
        if (generation != _generation)
            return;
        // A body can arrive whole before a progress report aborts it: its size is checked here too.
        if (reply->error() != QNetworkReply::NoError || reply->property("stopping").toBool() ||
            reply->bytesAvailable() > maxBytes) {
            rememberFailure(address);
            settle({}, generation);
            return;
        }
        startDecode(reply->readAll(), {}, key, generation);
    });
}

void RoundedPicture::startDecode(QByteArray bytes, const QString &path, const QString &key,
                                 quint64 generation)
{
    QPointer<RoundedPicture> self(this);
    const int width = _decodeWidth;
    QThreadPool::globalInstance()->start(
        [self, bytes = std::move(bytes), path, key, width, generation]() mutable {
            QImage image;
            if (path.isEmpty()) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                image = decode(&buffer, width);
            } else {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly) && file.size() <= maxBytes)
                    image = decode(&file, width);
            }
            // The application object outlives every view; the guard tells whether this one still stands.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, image, key, generation] {
                    if (!image.isNull())
                        decodedPictures().insert(key, new QImage(image),
                                                 int(std::max<qsizetype>(1, image.sizeInBytes() / 1024)));
                    if (self)
                        self->settle(image, generation);
                },
                Qt::QueuedConnection);
        });
}

void RoundedPicture::settle(const QImage &image, quint64 generation)
{
    if (generation != _generation)
        return;
    // A failure shows no picture, not the one before it.
    _picture = image;
    _pixelSize = image.size();
    if (!image.isNull())
        setImplicitSize(image.width(), image.height());
    // A new picture under the same status still changes the pixel size.
    _status = image.isNull() ? Error : Ready;
    emit statusChanged();
    update();
}

void RoundedPicture::setClock(std::function<qint64()> clock)
{
    injectedClock() = std::move(clock);
}

QImage RoundedPicture::decode(QIODevice *device, int width)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // A drawing renders sharp at any width, so it is drawn at the tile's; a photo only shrinks.
    const bool vector = reader.format().startsWith("svg");
    if (!natural.isValid() || natural.isEmpty())
        return reader.read();
    QSize target = natural;
    if (width > 0 && (vector || natural.width() > width)) {
        width = std::min(width, maxDecodedSide);
        target =
            QSize(width, std::max(1, int(std::lround(qreal(natural.height()) * width / natural.width()))));
    }
    // Whatever the view asks, a huge picture is decoded no larger than the bounded side.
    if (target.width() > maxDecodedSide || target.height() > maxDecodedSide)
        target = target.scaled(maxDecodedSide, maxDecodedSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (target != natural)
        reader.setScaledSize(target);
    return reader.read();
}

QPainterPath RoundedPicture::outline(QSizeF size, qreal topLeft, qreal topRight, qreal bottomRight,
                                     qreal bottomLeft)
{
    QPainterPath path;
    const qreal w = size.width();
    const qreal h = size.height();
    if (w <= 0 || h <= 0)
        return path;
    const qreal limit = std::min(w, h) / 2;
    const auto bound = [limit](qreal r) { return std::clamp<qreal>(r, 0, limit); };
    const qreal tl = bound(topLeft);
    const qreal tr = bound(topRight);
    const qreal br = bound(bottomRight);
    const qreal bl = bound(bottomLeft);
    path.moveTo(tl, 0);
    path.lineTo(w - tr, 0);
    if (tr > 0)
        path.arcTo(QRectF(w - 2 * tr, 0, 2 * tr, 2 * tr), 90, -90);
    path.lineTo(w, h - br);
    if (br > 0)
        path.arcTo(QRectF(w - 2 * br, h - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(bl, h);
    if (bl > 0)
        path.arcTo(QRectF(0, h - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(0, tl);
    if (tl > 0)
        path.arcTo(QRectF(0, 0, 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

QRectF RoundedPicture::placement(QSize picture, QSizeF box, bool contain)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const qreal scaleX = box.width() / picture.width();
    const qreal scaleY = box.height() / picture.height();
    const qreal scale = contain ? std::min(scaleX, scaleY) : std::max(scaleX, scaleY);
    const QSizeF drawn(picture.width() * scale, picture.height() * scale);
    return {QPointF((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2), drawn};
}

void RoundedPicture::paint(QPainter *painter)
{
    const QSizeF box = size();
    const QPainterPath shape = outline(box, _topLeft, _topRight, _bottomRight, _bottomLeft);
    if (shape.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    if (_gradientColor.isValid()) {
        QLinearGradient gradient(QPointF(0, 0), QPointF(box.width(), box.height()));
        gradient.setColorAt(0, _color);
        gradient.setColorAt(1, _gradientColor);
        painter->fillPath(shape, gradient);
    } else if (_color.alpha() > 0) {
        painter->fillPath(shape, _color);
    }
    if (!_picture.isNull()) {
        // A textured fill keeps the antialiased edge that a clip path would lose.
        const QRectF target = placement(_picture.size(), box, _contain);
        QBrush brush(_picture);
        QTransform transform;
        transform.translate(target.x(), target.y());
        transform.scale(target.width() / _picture.width(), target.height() / _picture.height());
        brush.setTransform(transform);
        if (target.contains(QRectF(QPointF(0, 0), box))) {
            painter->fillPath(shape, brush);
        } else {
            QPainterPath area;
            area.addRect(target);
            painter->fillPath(shape.intersected(area), brush);
        }
    }
    if (_scrimColor.alpha() > 0)
        painter->fillPath(shape, _scrimColor);
}

} // namespace osvara::shared
