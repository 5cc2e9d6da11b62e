/*
 * Decides whether a notification event is new, already handled or due for a retry, and keeps the
 * flags and cursor that go with that. Claims live in memory and last as long as the object; the
 * other records go through the injected storage as text, JSON for lists and time maps. Mutators
 * read the whole record, change it and write it back, with no cache and no lock, so overlapping
 * updates from two threads could lose one. Most records are stored per user, so the caller must
 * pass the same user to find them again.
 */
#include "feature/notifications/notification_delivery_ledger.h"

#include "feature/notifications/notification_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::notifications {

namespace {
// prefix + "." + the user id, or "anonymous" when nobody is signed in.
QString userScoped(const QString &prefix, const NotificationDeliveryLedger::User &user)
{
    return prefix + u'.' + user.value_or(keys::anonymousUser);
}
} // namespace

// The storage callbacks may be empty, but the clock is called without a check and must be set.
NotificationDeliveryLedger::NotificationDeliveryLedger(core::KeyValueAccess storage,
                                                       std::function<qint64()> now)
    : _storage(std::move(storage)), _now(std::move(now))
{}

// ---- stored records ----

std::optional<QString> NotificationDeliveryLedger::read(const QString &key) const
{
    // Without a read callback each record looks absent, so lists and maps come back empty and
    // flags false.
    return _storage.read ? _storage.read(key) : std::nullopt;
}

void NotificationDeliveryLedger::write(const QString &key, const QString &value) const
{
    // Without a write callback the value is dropped silently; claims still work, since they never
    // reach storage.
    if (_storage.write)
        _storage.write(key, value);
}

QStringList NotificationDeliveryLedger::readList(const QString &key) const
{
    // Anything but a JSON array reads as empty; numbers and booleans become text, the rest is
    // skipped.
    QStringList out;
    const std::optional<QString> stored = read(key);
    if (!stored)
        return out;
    // Text that doesn't parse gives a null document, which fails the array test below, so a
    // damaged record acts like an empty one and the next write replaces it.
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isArray())
        return out;
    for (const QJsonValue v : doc.array()) {
        // Ids are compared as text later, so numbers are converted instead of dropped: a stored 42
        // becomes "42".
        if (v.isString())
            out << v.toString();
        else if (v.isDouble())
            out << QString::number(v.toDouble(), 'g', 17);
        else if (v.isBool())
            out << (v.toBool() ? u"true"_s : u"false"_s);
    }
    return out;
}

void NotificationDeliveryLedger::writeList(const QString &key, const QStringList &list) const
{
    write(key,
          QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact)));
}

QHash<QString, qint64> NotificationDeliveryLedger::readTimes(const QString &key) const
{
    // Anything that is not a JSON object reads as empty, a value that is no integer as 0.
    QHash<QString, qint64> out;
    const std::optional<QString> stored = read(key);
    if (!stored)
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isObject())
        return out;
    const QJsonObject map = doc.object();
    for (auto it = map.begin(); it != map.end(); ++it) {
        qint64 value = 0;
        // A fraction is cut towards zero, so 12.9 gives 12. Text is accepted too: " 1500 " gives
        // 1500.
        if (it.value().isDouble())
            value = qint64(it.value().toDouble());
        else if (it.value().isString())
            value = it.value().toString().trimmed().toLongLong();
        // An unreadable value stays in the map as 0, which the callers then treat as a time long
        // past and remove when they next prune.
        out.insert(it.key(), value);
    }
    return out;
}

void NotificationDeliveryLedger::writeTimes(const QString &key, const QHash<QString, qint64> &times) const
{
    QJsonObject object;
    // JSON numbers are doubles, exact for integers up to 2^53; millisecond times since 1970 are
    // far below that.
    for (auto it = times.begin(); it != times.end(); ++it)
        object.insert(it.key(), double(it.value()));
    write(key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// ---- claims ----

bool NotificationDeliveryLedger::claim(const QString &key)
{
    const QString k = key.trimmed();
    if (k.isEmpty() || _claimed.contains(k))
        return false;
    // Appending keeps the list in claim order, so the front is the oldest. A repeated claim
    // returns earlier and doesn't move its key back to the end.
    _claimed.append(k);
    // Once its key is pushed out here, an old event can be claimed again.
    while (_claimed.size() > keys::maxClaimedKeys)
        _claimed.removeFirst();
    return true;
}

bool NotificationDeliveryLedger::isClaimed(const QString &key) const
{
    return _claimed.contains(key.trimmed());
}

void NotificationDeliveryLedger::release(const QString &key)
{
    // Claims are kept trimmed: an untrimmed key would leave its claim behind for good.
    _claimed.removeAll(key.trimmed());
}

// ---- tombstones ----

QString NotificationDeliveryLedger::tombstoneStorageKey(const User &user) const
{
    return userScoped(keys::cleanupTombstonesPrefix, user);
}

bool NotificationDeliveryLedger::hasTombstone(const User &user, const QString &key) const
{
    // The stored value is the expiry time, and a missing key gives 0, which counts as expired. The
    // comparison is strict to match the pruning, which drops a tombstone at the exact moment it
    // expires.
    return readTimes(tombstoneStorageKey(user)).value(key.trimmed(), 0) > _now();
}

void NotificationDeliveryLedger::addTombstone(const User &user, const QString &key, qint64 lifetimeMs)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return;
    const qint64 at = _now();
    QHash<QString, qint64> tombstones = readTimes(tombstoneStorageKey(user));
    tombstones.removeIf([at](const QHash<QString, qint64>::iterator it) { return it.value() <= at; });
    // Adding a key again replaces its expiry, even with an earlier one. With the clock at 1000 and
    // a lifetime of 500, 1500 is stored: the tombstone holds at 1499 and is gone at 1500.
    tombstones.insert(k, at + lifetimeMs);
    writeTimes(tombstoneStorageKey(user), tombstones);
}

// Returns the keys still in force, in no particular order, after storing the map without the
// expired ones.
QStringList NotificationDeliveryLedger::pruneTombstones(const User &user)
{
    const qint64 at = _now();
    QHash<QString, qint64> tombstones = readTimes(tombstoneStorageKey(user));
    tombstones.removeIf([at](const QHash<QString, qint64>::iterator it) { return it.value() <= at; });
    writeTimes(tombstoneStorageKey(user), tombstones);
    return tombstones.keys();
}

// ---- seen ids and the assistant-seen record ----

bool NotificationDeliveryLedger::alreadySeen(const QString &notificationId)
{
    // Asking also records: the first call for an id answers false and stores it, later ones answer
    // true until it is pushed out. Call it once per delivery. The list isn't per user, and the id
    // is compared untrimmed.
    QStringList seen = readList(keys::seenIdsKey);
    if (seen.contains(notificationId))
        return true;
    seen.append(notificationId);
    while (seen.size() > keys::maxSeenIds)
        seen.removeFirst();
    writeList(keys::seenIdsKey, seen);
    return false;
}

bool NotificationDeliveryLedger::isAssistantMessageSeen(const User &user, const QString &messageId) const
{
    const QHash<QString, qint64> record = readTimes(userScoped(keys::assistantSeenPrefix, user));
    const auto it = record.constFind(messageId.trimmed());
    // This record holds when the message was seen, not when it expires, so age is measured against
    // the lifetime here. An entry exactly one lifetime old still counts, as in the pruning in
    // recordAssistantSeen.
    return it != record.constEnd() && it.value() >= _now() - keys::assistantSeenLifetimeMs;
}

void NotificationDeliveryLedger::recordAssistantSeen(const User &user, const QString &messageId)
{
    const QString id = messageId.trimmed();
    if (id.isEmpty())
        return;
    const qint64 at = _now();
    const QString key = userScoped(keys::assistantSeenPrefix, user);
    QHash<QString, qint64> record = readTimes(key);
    record.removeIf([at](const QHash<QString, qint64>::iterator it) {
        return it.value() < at - keys::assistantSeenLifetimeMs;
    });
    // Seeing a message again renews its time, and so its lifetime.
    record.insert(id, at);
    if (record.size() > keys::maxAssistantSeen) {
        // The hash has no order, so the entries are sorted by time, then by id for equal times,
        // and the surplus goes from the oldest end. With 3 entries over the limit, the first 3 are
        // removed.
        QList<std::pair<qint64, QString>> byTime;
        for (auto it = record.begin(); it != record.end(); ++it)
            byTime.append({it.value(), it.key()});
        std::sort(byTime.begin(), byTime.end());
        for (qsizetype i = 0; i < byTime.size() - keys::maxAssistantSeen; ++i)
            record.remove(byTime[i].second);
    }
    writeTimes(key, record);
}

// ---- retries ----

QStringList NotificationDeliveryLedger::assistantSeenRetries(const User &user) const
{
    return readList(userScoped(keys::assistantSeenPendingPrefix, user));
}

void NotificationDeliveryLedger::queueAssistantSeenRetry(const User &user, const QString &messageId)
{
    const QString key = userScoped(keys::assistantSeenPendingPrefix, user);
    QStringList pending = readList(key);
    // An id already waiting keeps its place, so repeated failures neither duplicate it nor make it
    // newer.
    if (!pending.contains(messageId))
        pending.append(messageId);
    // At the limit the oldest report is given up in favour of the newest.
    while (pending.size() > keys::maxQueuedSeenReports)
        pending.removeFirst();
    writeList(key, pending);
}

// Replaces the whole queue, without the limit or the duplicate check. Anything queued after the
// caller read the list is lost unless it is included here.
void NotificationDeliveryLedger::setAssistantSeenRetries(const User &user, const QStringList &messageIds)
{
    writeList(userScoped(keys::assistantSeenPendingPrefix, user), messageIds);
}

QStringList NotificationDeliveryLedger::openedRetries(const User &user) const
{
    return readList(userScoped(keys::pendingOpenedPrefix, user));
}

void NotificationDeliveryLedger::queueOpenedRetry(const User &user, const QString &notificationId)
{
    const QString key = userScoped(keys::pendingOpenedPrefix, user);
    QStringList pending = readList(key);
    if (!pending.contains(notificationId))
        pending.append(notificationId);
    // Written even when the id was already there; no length limit applies to this queue.
    writeList(key, pending);
}

// Replaces the whole queue, as for the assistant-seen retries; an empty list clears it.
void NotificationDeliveryLedger::setOpenedRetries(const User &user, const QStringList &notificationIds)
{
    writeList(userScoped(keys::pendingOpenedPrefix, user), notificationIds);
}

// ---- flags and the cursor ----

bool NotificationDeliveryLedger::isDeliveryDisabled(const User &user) const
{
    // The prefix ends in "." already.
    return read(keys::deliveryDisabledPrefix + user.value_or(keys::anonymousUser)).value_or(QString()) ==
           u"true"_s;
}

// Delivery counts as enabled until "true" is stored here, so a user without a record gets
// notifications.
void NotificationDeliveryLedger::setDeliveryDisabled(const User &user, bool disabled)
{
    write(keys::deliveryDisabledPrefix + user.value_or(keys::anonymousUser),
          disabled ? u"true"_s : u"false"_s);
}

bool NotificationDeliveryLedger::isPostOnboardingPending(const User &user) const
{
    return read(userScoped(keys::postOnboardingPendingPrefix, user)).value_or(QString()) == u"true"_s;
}

void NotificationDeliveryLedger::setPostOnboardingPending(const User &user, bool pending)
{
    write(userScoped(keys::postOnboardingPendingPrefix, user), pending ? u"true"_s : u"false"_s);
}

// One flag for the whole installation, not per user, so it can still be read after the user has
// signed out.
bool NotificationDeliveryLedger::isTokenCleanupPending() const
{
    return read(keys::logoutTokenCleanupKey).value_or(QString()) == u"true"_s;
}

void NotificationDeliveryLedger::setTokenCleanupPending(bool pending)
{
    write(keys::logoutTokenCleanupKey, pending ? u"true"_s : u"false"_s);
}

// No value means no cursor was ever stored; a stored empty string comes back as an empty string,
// not as absent.
std::optional<QString> NotificationDeliveryLedger::stateCursor(const User &user) const
{
    return read(userScoped(keys::stateCursorPrefix, user));
}

void NotificationDeliveryLedger::setStateCursor(const User &user, const QString &cursor)
{
    write(userScoped(keys::stateCursorPrefix, user), cursor);
}

} // namespace osvara::notifications
