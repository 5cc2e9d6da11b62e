#pragma once
// LinkMetadataStore: collects the links views ask for, looks them up in batches (75 ms apart,
// at most 20 each), keeps each link's metadata in an observable cell, counts the views that hold
// a link, and drops the least recently used free cells once more than 500 pile up. UI thread only.
#include "feature/chat/model/link/link_metadata.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::chat {

class LinkMetadataRepository;

// One link's metadata, none until the backend answered with it; tells its listeners on change.
class LinkMetadataCell : public QObject {
    Q_OBJECT
public:
    const std::optional<LinkMetadata> &value() const { return _value; }
    void setValue(std::optional<LinkMetadata> value);
signals:
    void changed();

private:
    std::optional<LinkMetadata> _value;
};

class LinkMetadataStore : public QObject {
    Q_OBJECT
public:
    static constexpr int batchDelayMs = 75;
    static constexpr int batchLimit = 20;
    static constexpr int pruneAbove = 500;
    static constexpr int pruneAtMost = 100;

    explicit LinkMetadataStore(std::shared_ptr<LinkMetadataRepository> repository, QObject *parent = nullptr);

    // Queues the link for the next batch unless it is not a web link, already known, pending or in flight.
    void request(const QString &link);
    // The link's cell, created empty when missing. A view keeps the handle; a pruned cell is no
    // longer filled, and watching again gives a new one.
    std::shared_ptr<LinkMetadataCell> watch(const QString &link);
    void retain(const QString &link);
    void release(const QString &link);

    // The key of a link: its normalised form, else its trimmed text.
    static QString keyOf(const QString &link);

    int cellCount() const { return int(_cells.size()); }
    bool hasCell(const QString &link) const { return _cells.contains(keyOf(link)); }
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

private:
    void flush();
    void pruneIfNeeded();
    std::shared_ptr<LinkMetadataCell> cellFor(const QString &key);
    void touch(const QString &key);

    std::shared_ptr<LinkMetadataRepository> _repository;
    QHash<QString, std::shared_ptr<LinkMetadataCell>> _cells;
    // Last access as (time, sequence): the sequence orders accesses within one clock tick.
    QHash<QString, QPair<QDateTime, quint64>> _lastAccess;
    quint64 _accessSequence = 0;
    QHash<QString, int> _retainCounts;
    QList<QString> _pending;
    QSet<QString> _pendingSet;
    QSet<QString> _inFlight;
    QTimer _flushTimer;
    std::function<QDateTime()> _clock;
};

} // namespace osvara::chat
