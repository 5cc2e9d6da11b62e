#include "feature/notifications/notification_coordinator.h"

#include "core/logging/qent_logger.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/storage/qent_storage.h"
#include "feature/notifications/notification_keys.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::notifications {

NotificationCoordinator::Dependencies
NotificationCoordinator::forApplication(core::PlatformChannels *channels)
{
    Dependencies d;
    d.channels = channels;
    d.currentUserId = []() -> std::optional<QString> {
        const auto user = session::QentAuth::currentUserJson();
        if (!user)
            return std::nullopt;
        const QJsonValue id = user->value(u"id"_s);
        return id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
    };
    return d;
}

NotificationCoordinator::NotificationCoordinator(Dependencies dependencies, QObject *parent)
    : QObject(parent), _deps(std::move(dependencies)), _notificationCenter(_deps.channels)
{}

qint64 NotificationCoordinator::now() const
{
    return _deps.nowMs ? _deps.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

QString NotificationCoordinator::tombstoneStorageKey() const
{
    QString user = _deps.currentUserId ? _deps.currentUserId().value_or(QString()).trimmed() : QString();
    if (user.isEmpty())
        user = keys::anonymousUser;
    return keys::cleanupTombstonesPrefix + u'.' + user;
}

bool NotificationCoordinator::claimSemanticKey(const QString &key)
{
    const QString k = key.trimmed();
    if (k.isEmpty() || _claimedKeys.contains(k))
        return false;
    _claimedKeys.append(k);
    while (_claimedKeys.size() > keys::maxClaimedKeys)
        _claimedKeys.removeFirst();
    return true;
}

bool NotificationCoordinator::isClaimed(const QString &key) const
{
    return _claimedKeys.contains(key.trimmed());
}

void NotificationCoordinator::trackBanner(const QString &key,
                                          std::shared_ptr<NotificationBannerHandle> banner)
{
    const QString k = key.trimmed();
    if (!k.isEmpty() && banner)
        _banners.insert(k, std::move(banner));
}

void NotificationCoordinator::bannerClosed(const QString &key,
                                           const std::shared_ptr<NotificationBannerHandle> &banner)
{
    // Only the very banner that closed leaves; a newer one for the key stays.
    const QString k = key.trimmed();
    if (_banners.value(k) == banner)
        _banners.remove(k);
}

core::Future<core::Done> NotificationCoordinator::closeBanner(const QString &key)
{
    const std::shared_ptr<NotificationBannerHandle> banner = _banners.take(key);
    if (!banner || !banner->close)
        return core::Future<core::Done>::ready(core::Done{});
    return banner->close();
}

QHash<QString, qint64> NotificationCoordinator::loadTombstones() const
{
    // Read leniently: anything that is not a JSON object of numbers reads as empty or 0.
    QHash<QString, qint64> out;
    std::optional<QString> stored;
    try {
        stored = core::QentStorage::instance().read(tombstoneStorageKey());
    } catch (const core::QentStorageException &e) {
        core::QentLogger::load(u"NotificationCoordinator"_s)
            .warning(u"Cleared notifications could not be read: "_s + QString::fromUtf8(e.what()));
        return out;
    }
    if (!stored)
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isObject())
        return out;
    const QJsonObject map = doc.object();
    for (auto it = map.begin(); it != map.end(); ++it) {
        qint64 expiry = 0;
        if (it.value().isDouble())
            expiry = qint64(it.value().toDouble());
        else if (it.value().isString())
            expiry = it.value().toString().trimmed().toLongLong();
        out.insert(it.key(), expiry);
    }
    return out;
}

void NotificationCoordinator::storeTombstones(const QHash<QString, qint64> &tombstones) const
{
    QJsonObject map;
    for (auto it = tombstones.begin(); it != tombstones.end(); ++it)
        map.insert(it.key(), double(it.value()));
    try {
        core::QentStorage::instance().storeJson(tombstoneStorageKey(), map);
    } catch (const core::QentStorageException &e) {
        // The clearing itself still happens; only its memory across restarts is lost.
        core::QentLogger::load(u"NotificationCoordinator"_s)
            .warning(u"A cleared notification could not be remembered: "_s + QString::fromUtf8(e.what()));
    }
}

bool NotificationCoordinator::hasCleanupTombstone(const QString &key) const
{
    return loadTombstones().value(key.trimmed(), 0) > now();
}

core::Future<core::Done> NotificationCoordinator::rememberAndRemoveDelivered(const QString &key,
                                                                             qint64 lifetimeMs)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return core::Future<core::Done>::ready(core::Done{});
    const qint64 at = now();
    QHash<QString, qint64> tombstones = loadTombstones();
    tombstones.removeIf([at](const QHash<QString, qint64>::iterator it) { return it.value() <= at; });
    tombstones.insert(k, at + lifetimeMs);
    storeTombstones(tombstones);
    return _notificationCenter.removeDelivered(k).then(nullptr, [](const bool &) { return core::Done{}; });
}

core::Future<core::Done> NotificationCoordinator::markAppReady()
{
    return core::Future<core::Done>::ready(core::Done{});
}

core::Future<core::Done> NotificationCoordinator::clearDeliveredEvent(const QString &eventKey)
{
    const QString key = eventKey.trimmed();
    if (key.isEmpty())
        return core::Future<core::Done>::ready(core::Done{});
    claimSemanticKey(key); // no banner for it from now on
    core::Promise<core::Done> done;
    QPointer<NotificationCoordinator> self(this);
    closeBanner(key).onFinished(nullptr, [self, key, done](const core::Done &) {
        if (!self)
            return done.resolve(core::Done{});
        self->rememberAndRemoveDelivered(key, keys::clearedEventTombstoneMs)
            .onFinished(nullptr, [done](const core::Done &) { done.resolve(core::Done{}); });
    });
    return done.future();
}

void NotificationCoordinator::updateChatSurface(const QString &conversationId, const QString &route,
                                                const QString &ownerKey, bool visible)
{
    _surfaces.insert(ownerKey, ChatSurface{conversationId.trimmed(), route, visible, ++_surfaceSequence});
    sendPresence();
}

void NotificationCoordinator::clearChatSurface(const QString &ownerKey)
{
    if (_surfaces.remove(ownerKey) > 0)
        sendPresence();
}

std::optional<QString> NotificationCoordinator::visibleChatConversation() const
{
    if (_deps.isForeground && !_deps.isForeground())
        return std::nullopt;
    const QString top = _deps.topRoute ? _deps.topRoute() : QString();
    const ChatSurface *newest = nullptr;
    for (const ChatSurface &surface : _surfaces) {
        if (!surface.visible || surface.conversationId.isEmpty() || (!top.isEmpty() && surface.route != top))
            continue;
        if (!newest || surface.sequence > newest->sequence)
            newest = &surface;
    }
    return newest ? std::optional<QString>(newest->conversationId) : std::nullopt;
}

void NotificationCoordinator::sendPresence() const
{
    if (_deps.sendPresence)
        _deps.sendPresence(visibleChatConversation());
}

bool NotificationCoordinator::canMarkVisible(const QString &conversationId) const
{
    return visibleChatConversation() == std::optional<QString>(conversationId.trimmed());
}

void NotificationCoordinator::markAssistantMessageVisible(const QString &conversationId,
                                                          const QString &messageId)
{
    const QString id = messageId.trimmed();
    const QString conversation = conversationId.trimmed();
    if (id.isEmpty() || !canMarkVisible(conversation) || _seenMessages.contains(id))
        return;
    _seenMessages.insert(id);
    const QString key = u"assistant:"_s + id;
    claimSemanticKey(key);
    QPointer<NotificationCoordinator> self(this);
    closeBanner(key).onFinished(nullptr, [self, key](const core::Done &) {
        if (self)
            self->rememberAndRemoveDelivered(key, keys::seenAssistantTombstoneMs);
    });
    _recordedSurfaces.append(u"inline:"_s + id);
    if (!_deps.reportSeen)
        return;
    _deps.reportSeen(conversation, id).onFinished(this, [this, conversation, id](const bool &ok) {
        if (ok)
            return;
        _queuedSeen.append(conversation + u'|' + id);
        while (_queuedSeen.size() > keys::maxQueuedSeenReports)
            _queuedSeen.removeFirst();
    });
}

void NotificationCoordinator::markAssistantMarkerVisible(const QString &conversationId,
                                                         const QString &messageId)
{
    const QString id = messageId.trimmed();
    if (id.isEmpty() || !canMarkVisible(conversationId) || _seenMessages.contains(id))
        return;
    if (claimSemanticKey(u"assistant:"_s + id))
        _recordedSurfaces.append(u"marker:"_s + id);
}

} // namespace osvara::notifications
