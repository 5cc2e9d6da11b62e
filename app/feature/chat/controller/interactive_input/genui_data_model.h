#pragma once
// GenUiDataModel: the data of one generative-UI surface, one JSON tree whose entries are addressed
// by paths ("/", "/values", "/values/<field id>"; segments escaped as JSON pointers, "~0" for "~"
// and "~1" for "/"). Listeners subscribe to a path and hear every change at it, above it or
// below it, synchronously after the write.
#include "core/json/json_value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace osvara::chat {

class GenUiDataModel {
public:
    using SubscriptionId = quint64;

    // The entry at the path; undefined when there is none.
    core::JsonValue value(const QString &path) const;
    // Writes the entry, creating the maps on the way; a map or list that stands in the way of a
    // later segment is replaced by a map. The path "/" replaces the whole tree.
    void setValue(const QString &path, const core::JsonValue &value);

    // The listener runs after every write that touches the path; never for a write before it.
    SubscriptionId subscribe(const QString &path, std::function<void()> listener);
    void unsubscribe(SubscriptionId id);
    qsizetype subscriptionCount() const { return _subscriptions.size(); }

    // The escaped segment for a key, as a path names it.
    static QString escapeSegment(const QString &key);
    static QStringList segmentsOf(const QString &path);

private:
    struct Subscription {
        QStringList segments;
        std::function<void()> listener;
    };
    static core::JsonValue written(const core::JsonValue &node, const QStringList &segments, qsizetype at,
                                   const core::JsonValue &value);

    core::JsonValue _root = core::JsonObject();
    QHash<SubscriptionId, Subscription> _subscriptions;
    SubscriptionId _nextId = 1;
};

} // namespace osvara::chat
