#pragma once
// FakeHistoryPort: the history's port for tests. It records every call as a line ("rename:id|name")
// and answers each edit with `answer` at once, or holds it until the test settles `held` when
// `hold` is set; a refresh ends at once, or when the test settles `refreshLoad` when `holdRefresh`
// is set. MemoryExpansionStorage keeps the expansion record in a map.
#include "feature/chat/controller/history/conversation_history_port.h"
#include "feature/chat/controller/history/folder_expansion_store.h"

#include <QHash>
#include <QStringList>
#include <functional>

namespace osvara::test {

class FakeHistoryPort final : public chat::ConversationHistoryPort {
public:
    core::Future<core::Done> refreshConversations() override
    {
        calls << QStringLiteral("refresh");
        if (!holdRefresh)
            return core::Future<core::Done>::ready({});
        refreshLoad = core::Promise<core::Done>();
        return refreshLoad.future();
    }
    void loadMoreConversations() override { record(QStringLiteral("more")); }
    void openConversation(const QString &id) override { record(QStringLiteral("open:") + id); }
    void startNewWork() override { calls << QStringLiteral("newWork"); }
    QString createConversationInFolder(const QString &folderId) override
    {
        calls << QStringLiteral("newInFolder:") + folderId;
        return QStringLiteral("chat-00000000");
    }
    core::Future<bool> renameConversation(const QString &id, const QString &name) override
    {
        return edit(QStringLiteral("rename:") + id + u'|' + name);
    }
    core::Future<bool> moveConversationToFolder(const QString &id,
                                                const std::optional<QString> &folder) override
    {
        return edit(QStringLiteral("move:") + id + u'|' + folder.value_or(QStringLiteral("<none>")));
    }
    core::Future<bool> deleteConversation(const QString &id) override
    {
        return edit(QStringLiteral("delete:") + id);
    }
    core::Future<bool> createConversationFolder(const QString &name) override
    {
        return edit(QStringLiteral("createFolder:") + name);
    }
    core::Future<bool> renameConversationFolder(const QString &id, const QString &name) override
    {
        return edit(QStringLiteral("renameFolder:") + id + u'|' + name);
    }
    core::Future<bool> deleteConversationFolder(const QString &id) override
    {
        return edit(QStringLiteral("deleteFolder:") + id);
    }

    QStringList calls;
    // Also told of the opens and next pages, as the chat's own actions are.
    std::function<void(const QString &)> echo;
    bool answer = true;
    bool hold = false;
    QList<core::Promise<bool>> held;
    bool holdRefresh = false;
    core::Promise<core::Done> refreshLoad;

private:
    void record(const QString &call)
    {
        calls << call;
        if (echo)
            echo(call);
    }
    core::Future<bool> edit(const QString &call)
    {
        calls << call;
        if (!hold)
            return core::Future<bool>::ready(answer);
        held.append(core::Promise<bool>());
        return held.last().future();
    }
};

struct MemoryExpansionStorage {
    QHash<QString, QString> values;
    chat::FolderExpansionStore::Storage storage()
    {
        return {[this](const QString &key) -> std::optional<QString> {
                    if (!values.contains(key))
                        return std::nullopt;
                    return values.value(key);
                },
                [this](const QString &key, const QString &value) { values.insert(key, value); }};
    }
};

} // namespace osvara::test
