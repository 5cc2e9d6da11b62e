#pragma once
// NotificationDeliveryLedger: what the notifications remember of what was delivered, so that one
// event is shown once and what was dealt with elsewhere stays away: the claimed semantic keys (in
// memory), and in key-value storage the seen notification ids, the cleanup tombstones, the
// assistant-seen record, the acknowledgements to retry, the delivery-disabled flag, the signed-out
// token cleanup flag, the post-onboarding mark and the state cursor. Storage and clock come in at
// construction; records per user take the user, as the signed-in user's trimmed id or none (stored as
// "anonymous"). Stored records read leniently: anything unreadable reads as empty. UI thread only.
#include "core/storage/key_value_access.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace osvara::notifications {

class NotificationDeliveryLedger {
public:
    using User = std::optional<QString>;

    // now: milliseconds since the epoch.
    NotificationDeliveryLedger(core::KeyValueAccess storage, std::function<qint64()> now);

    // ---- claimed semantic keys: memory only, oldest first ----
    // Claims the trimmed key and answers true when it was not claimed before; the newest 200 are
    // kept. A blank key is never claimed.
    bool claim(const QString &key);
    bool isClaimed(const QString &key) const;
    // Releases the trimmed key, so that a later delivery can show again.
    void release(const QString &key);
    void clearClaims() { _claimed.clear(); }

    // ---- cleanup tombstones, per user: event key and the time it expires ----
    QString tombstoneStorageKey(const User &user) const;
    // Whether the trimmed key has a tombstone expiring after now.
    bool hasTombstone(const User &user, const QString &key) const;
    // Drops the expired tombstones and keeps the trimmed key until now + lifetimeMs (a later
    // tombstone of the key replaces it); a blank key changes nothing.
    void addTombstone(const User &user, const QString &key, qint64 lifetimeMs);
    // Drops the expired tombstones and answers the keys of those left.
    QStringList pruneTombstones(const User &user);

    // ---- seen notification ids: the installation's newest 100 ----
    // True when the id was recorded before; else records it and answers false.
    bool alreadySeen(const QString &notificationId);

    // ---- the assistant-seen record, per user: message id and when it was seen ----
    // Whether the trimmed id was seen within the last 48 hours.
    bool isAssistantMessageSeen(const User &user, const QString &messageId) const;
    // Records the trimmed id as seen now (a blank id changes nothing), dropping entries older than
    // 48 hours and then the oldest beyond 500.
    void recordAssistantSeen(const User &user, const QString &messageId);

    // ---- acknowledgements to retry, per user, oldest first ----
    // Seen answers whose report failed: an id is queued once; the newest 100 are kept.
    QStringList assistantSeenRetries(const User &user) const;
    void queueAssistantSeenRetry(const User &user, const QString &messageId);
    void setAssistantSeenRetries(const User &user, const QStringList &messageIds);
    // Opened notifications whose acknowledgement failed: an id is queued once.
    QStringList openedRetries(const User &user) const;
    void queueOpenedRetry(const User &user, const QString &notificationId);
    void setOpenedRetries(const User &user, const QStringList &notificationIds);

    // ---- flags and the cursor ----
    // The user turned delivery off on this installation (stored "true"; anything else is on).
    bool isDeliveryDisabled(const User &user) const;
    void setDeliveryDisabled(const User &user, bool disabled);
    // The user has just finished a fresh onboarding; the offer after it has not run yet.
    bool isPostOnboardingPending(const User &user) const;
    void setPostOnboardingPending(const User &user, bool pending);
    // A logout could not withdraw the local push token: the next signed-out start retries it.
    bool isTokenCleanupPending() const;
    void setTokenCleanupPending(bool pending);
    // Where the next read of the server's notification state starts, as stored.
    std::optional<QString> stateCursor(const User &user) const;
    void setStateCursor(const User &user, const QString &cursor);

private:
    std::optional<QString> read(const QString &key) const;
    void write(const QString &key, const QString &value) const;
    QStringList readList(const QString &key) const;
    void writeList(const QString &key, const QStringList &list) const;
    QHash<QString, qint64> readTimes(const QString &key) const;
    void writeTimes(const QString &key, const QHash<QString, qint64> &times) const;

    core::KeyValueAccess _storage;
    std::function<qint64()> _now;
    QStringList _claimed;
};

} // namespace osvara::notifications
