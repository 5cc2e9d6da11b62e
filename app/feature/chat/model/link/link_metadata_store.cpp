/*
 * Gathers requested links and fills their cells from batched lookups. A request puts the link's
 * key in the pending list and starts the timer; flush moves a batch from pending to in flight and
 * sends it, and the answer fills the cells and clears the in-flight marks. Views get their cells
 * through watch and protect them from pruning with retain, to be paired with release. All the maps
 * share the key made by keyOf.
 */
#include "feature/chat/model/link/link_metadata_store.h"

#include "feature/chat/model/link/link_metadata_repository.h"

#include <QPointer>
#include <algorithm>

namespace osvara::chat {

void LinkMetadataCell::setValue(std::optional<LinkMetadata> value)
{
    // An equal value sends no signal, so listeners do not update for nothing.
    if (_value == value)
        return;
    _value = std::move(value);
    emit changed();
}

LinkMetadataStore::LinkMetadataStore(std::shared_ptr<LinkMetadataRepository> repository, QObject *parent)
    : QObject(parent), _repository(std::move(repository)), _clock([] { return QDateTime::currentDateTime(); })
{
    _flushTimer.setSingleShot(true);
    _flushTimer.setInterval(batchDelayMs);
    connect(&_flushTimer, &QTimer::timeout, this, &LinkMetadataStore::flush);
}

QString LinkMetadataStore::keyOf(const QString &link)
{
    return normalizeLinkUrl(link).value_or(link.trimmed());
}

std::shared_ptr<LinkMetadataCell> LinkMetadataStore::cellFor(const QString &key)
{
    auto &cell = _cells[key];
    if (!cell)
        cell = std::make_shared<LinkMetadataCell>();
    return cell;
}

void LinkMetadataStore::touch(const QString &key)
{
    _lastAccess.insert(key, {_clock(), ++_accessSequence});
}

void LinkMetadataStore::request(const QString &link)
{
    const auto key = normalizeLinkUrl(link);
    // Text that is no web link can still be watched under its trimmed form, but it stops here and
    // is not looked up.
    if (!key || _inFlight.contains(*key) || _pendingSet.contains(*key))
        return;
    if (cellFor(*key)->value())
        return;
    _pending.append(*key);
    // The list keeps the order of requests and the set makes the lookup quick; both must change
    // together.
    _pendingSet.insert(*key);
    // A running timer is not restarted, so a steady flow of requests cannot keep pushing the batch
    // back.
    if (!_flushTimer.isActive())
        _flushTimer.start();
}

std::shared_ptr<LinkMetadataCell> LinkMetadataStore::watch(const QString &link)
{
    const QString key = keyOf(link);
    // Touched before pruning, so the cell being handed out ranks as the newest.
    touch(key);
    auto cell = cellFor(key);
    pruneIfNeeded();
    return cell;
}

void LinkMetadataStore::retain(const QString &link)
{
    const QString key = keyOf(link);
    _retainCounts[key] += 1;
    touch(key);
    cellFor(key);
}

void LinkMetadataStore::release(const QString &link)
{
    const QString key = keyOf(link);
    const int count = _retainCounts.value(key);
    // The last release removes the entry instead of storing 0. A release without a matching retain
    // finds 0 and changes nothing.
    if (count > 1)
        _retainCounts[key] = count - 1;
    else
        _retainCounts.remove(key);
    // The link may just have become free to drop.
    pruneIfNeeded();
}

void LinkMetadataStore::flush()
{
    if (_pending.isEmpty())
        return;
    // With 45 links pending, three flushes send 20, 20 and 5.
    const QList<QString> batch = _pending.mid(0, batchLimit);
    _pending.remove(0, batch.size());
    for (const QString &key : batch) {
        // Moved before the lookup starts, so that a repeated request is not queued again and
        // pruning spares the cell while its answer is due.
        _pendingSet.remove(key);
        _inFlight.insert(key);
    }
    // Later links go out 75 ms on, without waiting for this batch's answer.
    if (!_pending.isEmpty())
        _flushTimer.start();
    // The answer can come after the store is destroyed; the guarded pointer is then null and the
    // callback leaves.
    QPointer<LinkMetadataStore> self(this);
    _repository->resolve(batch).onFinished(
        nullptr, [self, batch](const core::RestOutcome<QList<LinkMetadata>> &answer) {
            if (!self)
                return;
            if (answer) {
                // Keyed by the normalised url, as the batch is, so a different spelling in the
                // reply still matches. Of two items with the same key the later one wins.
                QHash<QString, LinkMetadata> byKey;
                for (const LinkMetadata &item : answer.value())
                    byKey.insert(normalizeLinkUrl(item.url).value_or(item.url), item);
                for (const QString &key : batch) {
                    const auto item = byKey.constFind(key);
                    const auto cell = self->_cells.constFind(key);
                    if (item != byKey.cend() && cell != self->_cells.cend())
                        (*cell)->setValue(*item);
                }
            }
            // A failed lookup leaves the links empty; a later request sends them again.
            for (const QString &key : batch)
                self->_inFlight.remove(key);
        });
}

void LinkMetadataStore::pruneIfNeeded()
{
    // At 501 cells up to 100 go, leaving 401 or more, so pruning does not run again for each new
    // link.
    if (_cells.size() <= pruneAbove)
        return;
    QList<QPair<QPair<QDateTime, quint64>, QString>> byAge;
    byAge.reserve(_lastAccess.size());
    for (auto it = _lastAccess.cbegin(); it != _lastAccess.cend(); ++it)
        byAge.append({it.value(), it.key()});
    // Oldest first: pairs compare by time, then by sequence.
    std::sort(byAge.begin(), byAge.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    int removed = 0;
    for (const auto &[access, key] : byAge) {
        if (removed >= pruneAtMost)
            break;
        // Links that are retained, pending or in flight are passed over and do not count towards
        // the limit.
        if (_retainCounts.value(key) >= 1 || _pendingSet.contains(key) || _inFlight.contains(key))
            continue;
        _cells.remove(key);
        _lastAccess.remove(key);
        ++removed;
    }
}

} // namespace osvara::chat
