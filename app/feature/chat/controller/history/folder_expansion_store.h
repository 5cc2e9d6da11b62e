#pragma once
// FolderExpansionStore: which folders of the history are open, kept for the installation in
// key-value storage as a JSON array of trimmed folder ids; every folder starts closed.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace osvara::chat {

class FolderExpansionStore {
public:
    static constexpr auto storageKey = "sidebar_expanded_folder_ids_v1";

    struct Storage {
        std::function<std::optional<QString>(const QString &key)> read;
        std::function<void(const QString &key, const QString &value)> write;
        // The application's key-value storage, read and written only while it is open.
        static Storage app();
    };

    explicit FolderExpansionStore(Storage storage);

    // Reads the record: a list replaces the set (texts trimmed, empty ones skipped); a blank,
    // unreadable or non-list record leaves the set as it was.
    void load();
    bool isExpanded(const QString &folderId) const { return _ids.contains(folderId.trimmed()); }
    // Trims the id and ignores an empty one; writes the record when the set changed.
    void setExpanded(const QString &folderId, bool expanded);
    const QStringList &ids() const { return _ids; }

private:
    void persist();

    Storage _storage;
    QStringList _ids;
};

} // namespace osvara::chat
