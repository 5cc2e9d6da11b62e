/*
 * Holds the open folders in memory and mirrors them to one storage record. load takes the set from
 * the record without writing back, while setExpanded changes it and rewrites the whole list.
 * Either storage function may be empty; that direction is then skipped and the set still works in
 * memory.
 */
#include "feature/chat/controller/history/folder_expansion_store.h"

#include "core/storage/key_value_access.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace osvara::chat {

FolderExpansionStore::Storage FolderExpansionStore::Storage::app()
{
    const core::KeyValueAccess storage = core::KeyValueAccess::app();
    return Storage{storage.read, storage.write};
}

FolderExpansionStore::FolderExpansionStore(Storage storage) : _storage(std::move(storage)) {}

void FolderExpansionStore::load()
{
    if (!_storage.read)
        return;
    const std::optional<QString> stored = _storage.read(QString::fromLatin1(storageKey));
    if (!stored || stored->trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return;
    // Collected aside, so the current set is replaced only once the record has proved to be a
    // list.
    QStringList ids;
    for (const QJsonValue value : document.array()) {
        QString id;
        // Numbers and booleans become text, 42 giving "42", and are written back as strings at the
        // next change. Other kinds leave the id empty and are dropped below.
        if (value.isString())
            id = value.toString();
        else if (value.isDouble())
            id = QString::number(value.toDouble(), 'g', 17);
        else if (value.isBool())
            id = value.toBool() ? u"true"_s : u"false"_s;
        id = id.trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    _ids = ids;
}

void FolderExpansionStore::setExpanded(const QString &folderId, bool expanded)
{
    const QString id = folderId.trimmed();
    if (id.isEmpty())
        return;
    // Already in the wanted state: this avoids a needless write and keeps ids free of duplicates.
    if (expanded == _ids.contains(id))
        return;
    if (expanded)
        _ids.append(id);
    else
        _ids.removeAll(id);
    persist();
}

void FolderExpansionStore::persist()
{
    if (!_storage.write)
        return;
    _storage.write(
        QString::fromLatin1(storageKey),
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(_ids)).toJson(QJsonDocument::Compact)));
}

} // namespace osvara::chat
