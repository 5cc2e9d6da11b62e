/*
 * Moves a catalog link from its source through storage to a pushed route. start() subscribes to
 * the stream, then initial() waits for the launch link and askReferrer() for the install referrer.
 * An accepted link goes through save(), which writes its path under pendingKey and raises
 * _generation. openPending() reads that path back and pushes the matching page, so a link found
 * before the shell is ready takes the same way as one stored in an earlier run. _generation tells
 * a waiting or opening step whether a newer link was saved meanwhile.
 */
#include "feature/store/controller/catalog_link_coordinator.h"

#include "core/routes/route_keys.h"

#include <QUrlQuery>
#include <memory>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::store {
namespace {

// A stored path read back as a link; the app's own scheme needs no web host.
std::optional<CatalogItemLink> storedLink(const QString &path)
{
    return CatalogItemLink::fromUri(QUrl(u"osvara://catalog"_s + path), QString());
}

} // namespace

CatalogLinkCoordinator::CatalogLinkCoordinator(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{}

CatalogLinkCoordinator::~CatalogLinkCoordinator()
{
    _disposed = true;
    if (_unsubscribe)
        _unsubscribe();
}

// Gives the future's value, or nullopt once waitMs has passed; the shared flag lets only the first
// of the two resolve the promise. Without a scheduler there is no time limit. For the launch link
// the result is nested: an empty outer optional is the time-out, an empty inner one means there
// was no link.
template <typename T> Future<std::optional<T>> CatalogLinkCoordinator::within(Future<T> future)
{
    Promise<std::optional<T>> done;
    auto settled = std::make_shared<bool>(false);
    Scheduler::TimerId timer = 0;
    if (_services.scheduler) {
        timer = _services.scheduler->start(waitMs, [done, settled] {
            if (*settled)
                return;
            *settled = true;
            done.resolve(std::nullopt);
        });
    }
    future.onFinished(this, [this, done, settled, timer](const T &value) {
        if (*settled)
            return;
        *settled = true;
        if (timer && _services.scheduler)
            _services.scheduler->cancel(timer);
        done.resolve(value);
    });
    return done.future();
}

void CatalogLinkCoordinator::start()
{
    if (_unsubscribe || _disposed)
        return;
    if (_services.subscribe)
        _unsubscribe = _services.subscribe([this](const QString &link) { receive(link); });
    // Without a stream an empty stop function still marks the coordinator as started, since the
    // guard above and isStarted() test _unsubscribe.
    if (!_unsubscribe)
        _unsubscribe = [] {};
    initial();
}

// _disposed stays false here, so start() may run again. A wait that ends after this can still
// store a link, but the cleared readiness keeps openPending() from pushing it.
void CatalogLinkCoordinator::dispose()
{
    if (_unsubscribe)
        _unsubscribe();
    _unsubscribe = {};
    _appReady = false;
}

void CatalogLinkCoordinator::setAppReady(bool ready)
{
    _appReady = ready;
    if (ready)
        openPending();
}

void CatalogLinkCoordinator::receive(const QString &text)
{
    if (text.size() > maxLinkLength)
        return;
    const auto link = CatalogItemLink::fromUri(QUrl(text.trimmed()), _services.webHost);
    if (!link)
        return;
    _receivedLink = true;
    save(*link);
    openPending();
}

void CatalogLinkCoordinator::save(const CatalogItemLink &link)
{
    // Counts even when the same path is saved again, which a comparison of the stored text could
    // not show.
    ++_generation;
    if (_services.write)
        _services.write(pendingKey, link.path());
}

void CatalogLinkCoordinator::initial()
{
    const quint64 noted = _generation;
    if (!_services.launchLink) {
        askReferrer();
        return;
    }
    within(_services.launchLink())
        .onFinished(this, [this, noted](const std::optional<std::optional<QString>> &link) {
            if (_disposed)
                return;
            // A link from the stream that came first wins over the launch link.
            if (link && *link && _generation == noted)
                receive(**link);
            askReferrer();
        });
}

void CatalogLinkCoordinator::askReferrer()
{
    const bool consumed = _services.read && _services.read(referrerConsumedKey) == u"1"_s;
    if (consumed || !_services.installReferrer) {
        openPending();
        return;
    }
    within(_services.installReferrer())
        .onFinished(this, [this](const std::optional<Expected<QVariantMap, QString>> &answer) {
            if (_disposed)
                return;
            // No handler, a failure or the time-out: asked again at the next launch.
            if (answer && answer->hasValue()) {
                const QVariantMap &map = answer->value();
                const QVariant referrer = map.value(u"referrer"_s);
                // A link left from an earlier run, or one received in this run, takes precedence
                // over the referrer.
                const bool waiting = _services.read && _services.read(pendingKey).has_value();
                if (referrer.typeId() == QMetaType::QString && !_receivedLink && !waiting) {
                    // The referrer is read as a query string: "a=1&catalog_path=%2Fx%2Fy" gives
                    // "/x/y".
                    const QString path =
                        QUrlQuery(referrer.toString()).queryItemValue(u"catalog_path"_s, QUrl::FullyDecoded);
                    if (!path.isEmpty() && !_services.webHost.isEmpty()) {
                        QUrl url;
                        url.setScheme(u"https"_s);
                        url.setHost(_services.webHost);
                        url.setPath(path);
                        if (const auto link = CatalogItemLink::fromUri(url, _services.webHost))
                            save(*link);
                    }
                }
                // Marked as consumed even when the referrer held no usable link, because the
                // channel did answer. With "available" missing or false, the next start asks
                // again.
                const QVariant available = map.value(u"available"_s);
                if (available.typeId() == QMetaType::Bool && available.toBool() && _services.write)
                    _services.write(referrerConsumedKey, u"1"_s);
            }
            openPending();
        });
}

void CatalogLinkCoordinator::openPending()
{
    if (!_appReady || _opening || _disposed)
        return;
    if (!_services.hasNavigator || !_services.hasNavigator() || !_services.read || !_services.push)
        return;
    const auto stored = _services.read(pendingKey);
    if (!stored)
        return;
    const auto link = storedLink(*stored);
    if (!link)
        return;
    _opening = true;
    // If link A opens at generation 1 and B is saved during the push, the generation becomes 2:
    // A's delete is skipped, and the queued call at the end opens B once _opening is false again.
    const quint64 noted = _generation;
    bool pushed = false;
    if (link->kind() == CatalogItemLink::skills)
        pushed = _services.push(routes::creatorPromptDetail, link->id());
    else
        pushed = _services.push(routes::serviceDetail, QVariantMap{{u"packId"_s, link->id()}});
    // A link saved while this one opened survives the delete.
    if (pushed && _generation == noted && _services.read(pendingKey) == *stored && _services.remove)
        _services.remove(pendingKey);
    _opening = false;
    // A newer link waits: open it too. A link whose push failed waits for the next readiness,
    // rather than being pushed again and again.
    if (_generation != noted && _services.read(pendingKey))
        QMetaObject::invokeMethod(this, &CatalogLinkCoordinator::openPending, Qt::QueuedConnection);
}

} // namespace osvara::store
