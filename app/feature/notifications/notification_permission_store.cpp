/*
 * Runs each policy change as one read, transform and write, strictly one after another through a
 * chain of futures shared by all users. The first change for a user reads storage, and later ones
 * start from the cache. Loading takes the same path with a transform that changes nothing, so it
 * waits its turn as well. Errors travel in the returned result and do not stop the chain.
 */
#include "feature/notifications/notification_permission_store.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace osvara::notifications {

NotificationPermissionStore::NotificationPermissionStore(Read read, Write write)
    : _read(std::move(read)), _write(std::move(write))
{}

QString NotificationPermissionStore::key(const QString &userId)
{
    return u"notifications.permission.v2."_s + userId;
}

QString NotificationPermissionStore::journeyKey(const QString &userId)
{
    return u"notifications.permission.journey."_s + userId;
}

QString NotificationPermissionStore::promptShownKey()
{
    return u"notifications.contextual_prompt_shown"_s;
}

NotificationPermissionStore::Result NotificationPermissionStore::update(const QString &userId,
                                                                        Transform transform)
{
    core::Promise<core::Expected<NotificationPermissionPolicy, QString>> result;
    core::Promise<core::Done> next;
    // The chain's end is replaced before the work is attached, so an update made from inside a
    // transform queues behind this one instead of running in the middle of it. The callback keeps
    // a plain pointer to the store, which must outlive the queued work.
    const core::Future<core::Done> previous = std::exchange(_chain, next.future());
    // Settled synchronously after the one before, so the order of calls is the order of work.
    previous.onFinished(nullptr,
                        [this, userId, transform = std::move(transform), result, next](const core::Done &) {
                            result.resolve(apply(userId, transform));
                            // Resolved whether apply() succeeded or failed; otherwise one failed
                            // update would hold up every later one, for all users.
                            next.resolve(core::Done{});
                        });
    return result.future();
}

NotificationPermissionStore::Result NotificationPermissionStore::load(const QString &userId)
{
    // This writes the policy back too: a user migrated from the older keys gets a stored record on
    // the first load, and a failed write makes the load fail.
    return update(userId, [](const NotificationPermissionPolicy &p) { return p; });
}

core::Expected<NotificationPermissionPolicy, QString>
NotificationPermissionStore::apply(const QString &userId, const Transform &transform)
{
    auto fail = [&](const QString &message) -> core::Expected<NotificationPermissionPolicy, QString> {
        // After a failed read the plain policy is cached, so later updates start from it without
        // reading storage again, and no offer is eligible in visit 0.
        if (!_cache.contains(userId))
            _cache.insert(userId, NotificationPermissionPolicy::plain());
        return core::unexpected(message);
    };
    NotificationPermissionPolicy policy;
    if (const auto cached = _cache.constFind(userId); cached != _cache.cend()) {
        policy = *cached;
    } else {
        const auto loaded = readStored(userId);
        if (!loaded)
            return fail(loaded.error());
        policy = *loaded;
    }
    const NotificationPermissionPolicy changed = transform(policy);
    // Cached before the write: if that fails, the caller gets the error but the change still holds
    // in this process, and the next update writes it along with its own.
    _cache.insert(userId, changed);
    const auto written = _write ? _write(key(userId), changed.toJsonText())
                                : core::Expected<core::Done, QString>(core::unexpected(u"No storage"_s));
    if (!written)
        return core::unexpected(written.error());
    return changed;
}

core::Expected<NotificationPermissionPolicy, QString>
NotificationPermissionStore::readStored(const QString &userId)
{
    if (!_read)
        return core::unexpected(u"No storage"_s);
    const auto stored = _read(key(userId));
    if (!stored)
        return core::unexpected(stored.error());
    // The read worked but found no record, so the older keys decide. Failing to read either one is
    // an error rather than a fresh start, which could repeat an offer already shown.
    if (!*stored) {
        const auto journey = _read(journeyKey(userId));
        const auto prompt = _read(promptShownKey());
        if (!journey)
            return core::unexpected(journey.error());
        if (!prompt)
            return core::unexpected(prompt.error());
        // Only the exact text "true" counts as shown; an absent flag compares unequal.
        return NotificationPermissionPolicy::migrate(*journey, *prompt == u"true"_s);
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson((*stored)->toUtf8(), &error);
    // Broken text is answered as a policy, not an error, so apply() goes on and writes a valid
    // record over it.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return NotificationPermissionPolicy::firstOfferDeferred();
    const auto read = NotificationPermissionPolicy::fromJson(document.object());
    return read ? *read : NotificationPermissionPolicy::firstOfferDeferred();
}

} // namespace osvara::notifications
