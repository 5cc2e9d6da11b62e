#pragma once
// ConversationHistoryController: the history of the user's work for the sidebar and the history
// pane. It follows the chat's published state, keeps which folders are open, builds one row list
// per presentation (each with its own search text), and runs the history's actions: opening a
// conversation, the menus' entries, renames, moves (by menu and by drag), deletions, folders and
// new work in a folder. The menus run as flows: each step answers what the view opens next (a
// menu, a name prompt, a confirmation) and the view hands the answer back. Each edit asks the chat runtime,
// waits for its yes or no and tells the user with a success or an error toast; the lists change only through
// the runtime's next state.
#include "feature/chat/controller/history/conversation_history_port.h"
#include "feature/chat/controller/history/conversation_history_rows.h"
#include "feature/chat/controller/history/folder_expansion_store.h"
#include "feature/chat/controller/history/history_folder_tip.h"
#include "feature/chat/controller/history/history_menu_step.h"
#include "feature/chat/controller/history/sidebar_context_menu_item.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {
class QtScheduler;
}

namespace osvara::chat {

class ChatControllerBase;

class ConversationHistoryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller")
    Q_PROPERTY(osvara::chat::ConversationHistoryRows *sidebar READ sidebar CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ConversationHistoryRows *pane READ pane CONSTANT FINAL)
    // A refresh asked for by a pull is running.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged FINAL)
    // The folder tip's bubble shows, on the row of the first chat outside folders.
    Q_PROPERTY(bool folderTipShown READ folderTipShown NOTIFY folderTipChanged FINAL)
    Q_PROPERTY(QString folderTipConversationId READ folderTipConversationId NOTIFY folderTipChanged FINAL)
    // The sidebar's own history is shown expanded (not the rail, not the history pane).
    Q_PROPERTY(bool sidebarShown READ sidebarShown WRITE setSidebarShown NOTIFY folderTipChanged FINAL)
    // The desktop asks for no animations.
    Q_PROPERTY(bool reducedMotion READ reducedMotion CONSTANT FINAL)
public:
    // How far past its top the list is pulled before letting go reloads it.
    static constexpr qreal pullToRefreshDistance = 64;

    struct Services {
        ConversationHistoryPort *port = nullptr;          // required; outlives the controller
        FolderExpansionStore::Storage storage;            // the app's key-value storage when empty
        std::function<void(const QString &)> showSuccess; // QentToast when empty
        std::function<void(const QString &)> showError;
        std::function<QDateTime()> now;       // the system clock when empty
        std::function<bool()> journeyEnabled; // off when empty
        // Lets the user choose the chat's goal; nothing when empty.
        std::function<void(const QString &conversationId, const QString &title)> chooseJourneyGoal;
        std::function<void()> closeSideBar;          // the shared sidebar-open flag goes false
        core::ProductEducation *education = nullptr; // the folder tip's lessons; outliving it, null: none
        core::Scheduler *scheduler = nullptr;        // the folder tip's delay; the real clock when null
        bool reducedMotion = false;
    };

    // Reads the expansion record once; follows the chat's state from then on.
    ConversationHistoryController(ChatControllerBase &chat, Services services, QObject *parent = nullptr);
    ~ConversationHistoryController() override;

    ConversationHistoryRows *sidebar() { return &_sidebar; }
    ConversationHistoryRows *pane() { return &_pane; }
    const FolderExpansionStore &expansion() const { return _expansion; }

    // A row was clicked: the conversation opens and the sidebar flag goes false; false (with the
    // error toast) for a conversation without id.
    Q_INVOKABLE bool openConversation(const QString &conversationId);
    // The list from the server again (refreshing until it has come); ignored while one runs.
    Q_INVOKABLE void refresh();
    // The list was let go after being pulled this far past its top: far enough, it refreshes.
    Q_INVOKABLE bool releasePull(qreal distance);
    bool refreshing() const { return _refreshing; }
    // The list came within 360 of its end; the runtime ignores it while a load runs.
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void startNewWork();

    // The conversation's menu, or none (with the error toast) without an id.
    Q_INVOKABLE QList<osvara::chat::SidebarContextMenuItem>
    conversationActions(const QString &conversationId);
    Q_INVOKABLE QList<osvara::chat::SidebarContextMenuItem> moveTargets(const QString &conversationId) const;
    Q_INVOKABLE QList<osvara::chat::SidebarContextMenuItem> folderActions(const QString &folderId) const;
    // The current name to start a rename with (empty without one).
    Q_INVOKABLE QString conversationName(const QString &conversationId) const;
    // "Change linked goal": the journey's goal choice for the chat.
    Q_INVOKABLE void chooseGoal(const QString &conversationId);
    Q_INVOKABLE QString folderName(const QString &folderId) const;

    // The dialog's answer: blank cancels without a request; else the trimmed name is sent.
    Q_INVOKABLE void renameConversation(const QString &conversationId, const QString &answer);
    // A value of the move menu ("folder:" and the target, empty for no folder).
    Q_INVOKABLE void moveConversationByMenu(const QString &conversationId, const QString &value);
    Q_INVOKABLE void deleteConversation(const QString &conversationId);
    // A dragged row dropped on a section (folderId empty: outside folders); true when the section
    // takes it, and then the move is asked for.
    Q_INVOKABLE bool acceptsDrop(const QString &payloadFolderId, const QString &sectionFolderId,
                                 bool outsideFolders) const;
    Q_INVOKABLE void dropConversation(const QString &conversationId, const QString &folderId);
    Q_INVOKABLE void beginDrag(const QString &conversationId);
    Q_INVOKABLE void endDrag(bool accepted);

    Q_INVOKABLE void toggleFolder(const QString &folderId);
    Q_INVOKABLE void startConversationInFolder(const QString &folderId);
    Q_INVOKABLE void createFolder(const QString &answer);
    Q_INVOKABLE void renameFolder(const QString &folderId, const QString &answer);
    Q_INVOKABLE void deleteFolder(const QString &folderId);

    // The menu flows. Opening a menu or the folder prompt starts a flow over its target; a choice
    // answers the next step and acts; the prompt's Save and the confirmation's Delete end it.
    Q_INVOKABLE osvara::chat::HistoryMenuStep openConversationMenu(const QString &conversationId);
    Q_INVOKABLE osvara::chat::HistoryMenuStep openFolderMenu(const QString &folderId);
    Q_INVOKABLE osvara::chat::HistoryMenuStep promptCreateFolder();
    Q_INVOKABLE osvara::chat::HistoryMenuStep chooseMenuEntry(const QString &value);
    Q_INVOKABLE void savePrompt(const QString &text);
    Q_INVOKABLE void confirmPrompt();

    bool isDragging() const { return _dragging; }

    bool folderTipShown() const;
    QString folderTipConversationId() const;
    bool sidebarShown() const { return _sidebarShown; }
    bool reducedMotion() const { return _services.reducedMotion; }
    void setSidebarShown(bool shown);
    // "Dismiss tip" on the folder tip's bubble.
    Q_INVOKABLE void dismissFolderTip();

signals:
    void refreshingChanged();
    void folderTipChanged();

public:
    std::optional<QString> draggingConversationId() const { return _draggingId; }

private:
    // Where the menu flow stands: which menu or dialog is open, over which target.
    enum class Flow {
        None,
        ConversationMenu,
        MoveMenu,
        FolderMenu,
        RenameConversation,
        DeleteConversation,
        RenameFolder,
        DeleteFolder,
        CreateFolder
    };

    void rebuild();
    void report(core::Future<bool> request, QString success, QString failure,
                std::function<void(bool)> after = {});
    const Conversation *conversationOf(const QString &conversationId) const;

    ChatControllerBase &_chat;
    Services _services;
    FolderExpansionStore _expansion;
    ConversationRowCache _cache;
    ConversationHistoryRows _sidebar{_cache};
    ConversationHistoryRows _pane{_cache};
    std::optional<HistoryInputs> _built; // what the lists were last built from
    bool _dragging = false;
    std::optional<QString> _draggingId;
    bool _refreshing = false;
    bool _sidebarShown = false;
    Flow _flow = Flow::None;
    QString _flowConversationId;
    QString _flowFolderId;
    std::unique_ptr<core::QtScheduler> _ownScheduler;
    std::unique_ptr<HistoryFolderTip> _folderTip;
};

} // namespace osvara::chat
