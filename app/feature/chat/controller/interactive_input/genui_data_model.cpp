/*
 * Keeps one JSON tree and tells subscribers when a write touches their path. Reads and writes both
 * split the path into unescaped segments first, so subscriptions are compared key by key and not
 * as raw text. A write rebuilds the maps along its path, stores the new root, and only then runs
 * the listeners, which therefore read the new data.
 */
#include "feature/chat/controller/interactive_input/genui_data_model.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString GenUiDataModel::escapeSegment(const QString &key)
{
    // "~" has to be escaped first, or the "~" that "/" brings in would be escaped again. "a/b"
    // becomes "a~1b"; in the other order it would end as "a~01b".
    QString out = key;
    out.replace(u"~"_s, u"~0"_s);
    out.replace(u"/"_s, u"~1"_s);
    return out;
}

QStringList GenUiDataModel::segmentsOf(const QString &path)
{
    QStringList out;
    // Skipping empty parts makes "/" yield no segments, which addresses the root. It also makes
    // "//a" equal "/a", so an empty key cannot be addressed.
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        QString key = part;
        // The reverse order of escapeSegment: "~01" must turn into "~1", while replacing "~0"
        // first would turn it into "/".
        key.replace(u"~1"_s, u"/"_s);
        key.replace(u"~0"_s, u"~"_s);
        out.append(key);
    }
    return out;
}

core::JsonValue GenUiDataModel::value(const QString &path) const
{
    core::JsonValue node = _root;
    for (const QString &key : segmentsOf(path)) {
        if (node.isMap()) {
            node = node.toMap().value(key);
        } else if (node.isArray()) {
            bool ok = false;
            const qsizetype index = key.toLongLong(&ok);
            const core::JsonArray list = node.toArray();
            if (!ok || index < 0 || index >= list.size())
                return core::JsonValue(QCborValue::Undefined);
            node = list.at(index);
        } else {
            return core::JsonValue(QCborValue::Undefined);
        }
    }
    return node;
}

core::JsonValue GenUiDataModel::written(const core::JsonValue &node, const QStringList &segments,
                                        qsizetype at, const core::JsonValue &value)
{
    // With no segments left the value replaces the node, so the path "/" replaces the root at
    // once.
    if (at == segments.size())
        return value;
    core::JsonObject map = node.isMap() ? node.toMap() : core::JsonObject();
    const QString &key = segments.at(at);
    // Only the named key changes and its siblings are kept. A missing child arrives as a non-map
    // and so starts as an empty map.
    map.insert(key, written(map.value(key), segments, at + 1, value));
    return map;
}

void GenUiDataModel::setValue(const QString &path, const core::JsonValue &value)
{
    const QStringList segments = segmentsOf(path);
    _root = written(_root, segments, 0, value);
    // Listeners may unsubscribe or subscribe while they run: take the ids first.
    QList<SubscriptionId> due;
    for (auto it = _subscriptions.cbegin(); it != _subscriptions.cend(); ++it) {
        const QStringList &own = it->segments;
        // Paths overlap when the shorter is a prefix of the longer. A write to "/values" reaches
        // "/" and "/values/a" but not "/title", whose first segment differs.
        const qsizetype common = std::min(own.size(), segments.size());
        bool overlap = true;
        for (qsizetype i = 0; i < common && overlap; ++i)
            overlap = own.at(i) == segments.at(i);
        if (overlap)
            due.append(it.key());
    }
    // The hash has no fixed order; ids count upwards, so sorting runs listeners in the order they
    // subscribed.
    std::sort(due.begin(), due.end());
    for (SubscriptionId id : due) {
        // Looked up again because an earlier listener may have removed this one.
        const auto it = _subscriptions.constFind(id);
        if (it != _subscriptions.cend()) {
            // The copy keeps the function alive if the listener unsubscribes itself while running.
            const auto listener = it->listener;
            listener();
        }
    }
}

GenUiDataModel::SubscriptionId GenUiDataModel::subscribe(const QString &path, std::function<void()> listener)
{
    const SubscriptionId id = _nextId++;
    _subscriptions.insert(id, Subscription{segmentsOf(path), std::move(listener)});
    return id;
}

void GenUiDataModel::unsubscribe(SubscriptionId id)
{
    _subscriptions.remove(id);
}

} // namespace osvara::chat
