/*
 * Downloads web images and keeps one entry per address, so repeated requests share a load.
 * request() records a Loading entry before asking the network; the reply's finished handler passes
 * the decoded picture, or a null one on failure, to settle(), which fixes the state and emits
 * finished(). insert() stores a picture directly and overrides a load under way. _entries and
 * _order hold the same addresses and must change together, since trim() walks _order to find the
 * oldest entry.
 */
#include "feature/chat/view/remote_image_cache.h"

#include "core/http/url_policy.h"
#include "shared/rounded_picture.h"
#include "shared/service_logo_rule.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace osvara::chat {

RemoteImageCache::RemoteImageCache(QObject *parent)
    : QObject(parent), _ownNetwork(new QNetworkAccessManager(this)), _network(_ownNetwork)
{}

void RemoteImageCache::setNetwork(QNetworkAccessManager *network)
{
    // Null puts the cache's own manager back, so _network can be used without a check.
    _network = network ? network : _ownNetwork;
}

RemoteImageCache &RemoteImageCache::instance()
{
    static auto *cache = new RemoteImageCache(QCoreApplication::instance());
    return *cache;
}

RemoteImageCache::State RemoteImageCache::state(const QString &url) const
{
    const auto it = _entries.constFind(url);
    return it == _entries.cend() ? State::Failed : it->state;
}

QImage RemoteImageCache::image(const QString &url) const
{
    return _entries.value(url).image;
}

quint64 RemoteImageCache::version(const QString &url) const
{
    // An unknown address reads as 0, which no entry carries: ++_versions makes the first one 1.
    return _entries.value(url).version;
}

RemoteImageCache::State RemoteImageCache::request(const QString &url)
{
    // A Failed entry is returned as it is too, so a failed address is not tried again until trim()
    // has dropped it.
    if (const auto it = _entries.constFind(url); it != _entries.cend())
        return it->state;
    const QUrl parsed(url, QUrl::StrictMode);
    // Plain http only from this computer (the local stand-in), as for every remote picture.
    if (!core::isHttpsOrLoopback(parsed)) {
        // The caller learns of this failure from the return value alone; finished() is not emitted
        // for it.
        _entries.insert(url, {State::Failed, {}, ++_versions});
        _order << url;
        trim();
        return State::Failed;
    }
    _entries.insert(url, {State::Loading, {}, ++_versions});
    _order << url;
    QNetworkRequest request(parsed);
    // This policy holds a redirect until redirectAllowed() is emitted, so the handler below can
    // check every target. An abort there, or for size, ends in finished with an error and leaves
    // the entry Failed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = _network->get(request);
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (core::isHttpsOrLoopback(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        QImage decoded;
        // A body can arrive whole before a progress report aborts it: its size is checked here too.
        if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= maxBytes) {
            // A vector logo is drawn by Qt SVG at a size sharp enough for every tile it fills; a
            // raster one is decoded no larger than the bounded side.
            if (shared::logoKindOf(url) == shared::LogoKind::vector) {
                QImageReader reader(reply);
                reader.setFormat("svg");
                reader.setScaledSize(QSize(vectorPixels, vectorPixels));
                decoded = reader.read();
            } else {
                decoded = shared::RoundedPicture::decode(reply, 0);
            }
        }
        settle(url, decoded);
    });
    return State::Loading;
}

void RemoteImageCache::insert(const QString &url, const QImage &image)
{
    // A replaced entry keeps its place in _order; a second copy of the address would break trim().
    if (!_entries.contains(url))
        _order << url;
    _entries.insert(url, {image.isNull() ? State::Failed : State::Ready, image, ++_versions});
    trim();
    emit finished(url);
}

void RemoteImageCache::settle(const QString &url, const QImage &image)
{
    const auto it = _entries.find(url);
    // When insert() has filled the entry in the meantime, the late reply is dropped and the
    // inserted picture stays.
    if (it == _entries.end() || it->state != State::Loading)
        return;
    it->state = image.isNull() ? State::Failed : State::Ready;
    it->image = image;
    it->version = ++_versions;
    trim();
    emit finished(url);
}

void RemoteImageCache::trim()
{
    // The oldest finished entries go first; a load in flight is kept.
    for (qsizetype i = 0; _entries.size() > keepAtMost && i < _order.size();) {
        // With 301 entries and the oldest still loading, i moves to 1 and the second oldest goes,
        // leaving 300. After a removal i stays, because the next address has moved into its place.
        const auto it = _entries.constFind(_order[i]);
        if (it != _entries.cend() && it->state == State::Loading) {
            ++i;
            continue;
        }
        _entries.remove(_order[i]);
        _order.removeAt(i);
    }
}

} // namespace osvara::chat
