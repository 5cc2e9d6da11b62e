/*
 * Turns the chat's published state into two row lists and carries the user's edits back to the
 * runtime port. A state signal or a change to the open folders leads to rebuild(), which gathers
 * one set of inputs, stops early when the lists would read the same, and otherwise updates both
 * from it. Edits trim their ids, go to the port and hand the returned future to report(), which
 * shows the toast. A menu flow remembers its target between calls, so a menu is opened before
 * chooseMenuEntry(), and savePrompt() or confirmPrompt() comes after the step that asked for it.
 */
#include "feature/chat/controller/history/conversation_history_controller.h"

#include "core/async/qt_scheduler.h"
#include "core/toast/qent_toast.h"
#include "feature/chat/controller/chat_controller_base.h"
#include "feature/chat/controller/history/conversation_history_layout.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// A missing id reads as an empty one, so absent and blank ids compare equal in the lookups below.
QString historyTrimmedOf(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

} // namespace

// _services is declared before _expansion, so the storage test reads the moved-in services, not
// the emptied parameter. A storage without a read function is replaced whole by the app's.
ConversationHistoryController::ConversationHistoryController(ChatControllerBase &chat, Services services,
                                                             QObject *parent)
    : QObject(parent), _chat(chat), _services(std::move(services)),
      _expansion(_services.storage.read ? _services.storage : FolderExpansionStore::Storage::app())
{
    Q_ASSERT(_services.port);
    if (!_services.showSuccess)
        _services.showSuccess = [](const QString &m) { core::QentToast::showSuccess(m); };
    if (!_services.showError)
        _services.showError = [](const QString &m) { core::QentToast::showError(m); };
    if (!_services.now)
        _services.now = [] { return QDateTime::currentDateTime(); };
    // The open folders are loaded before the first rebuild(), which copies their ids into the
    // inputs.
    _expansion.load();
    // The tip takes the scheduler by reference, so one has to exist before the tip is made.
    // _ownScheduler is declared ahead of _folderTip and therefore destroyed after it.
    if (!_services.scheduler) {
        _ownScheduler = std::make_unique<core::QtScheduler>();
        _services.scheduler = _ownScheduler.get();
    }
    // The tip gets a function rather than values, so whenever it asks, it reads the rows, search
    // text and drag state of that moment.
    _folderTip = std::make_unique<HistoryFolderTip>(_services.education, *_services.scheduler, [this] {
        HistoryFolderTip::Inputs in;
        in.searchEmpty = _sidebar.searchText().trimmed().isEmpty();
        in.hasFolders = !_chat.uiState().folders.isEmpty();
        in.hasUnfiled = !folderTipConversationId().isEmpty();
        in.dragging = _dragging;
        in.sidebarShown = _sidebarShown;
        return in;
    });
    connect(_folderTip.get(), &HistoryFolderTip::changed, this,
            &ConversationHistoryController::folderTipChanged);
    connect(&_sidebar, &ConversationHistoryRows::searchTextChanged, _folderTip.get(),
            &HistoryFolderTip::reconsider);
    connect(&_chat, &ChatControllerBase::uiStateChanged, this, &ConversationHistoryController::rebuild);
    // The first build does not wait for a signal: the chat may already hold conversations when
    // this controller is made.
    rebuild();
}

ConversationHistoryController::~ConversationHistoryController() = default;

// Both conditions are needed: the tip may still want to show when a search or a state change has
// left no row to hang its bubble on.
bool ConversationHistoryController::folderTipShown() const
{
    return _folderTip->shown() && !folderTipConversationId().isEmpty();
}

// Searches the rows the sidebar has now, not the chat's conversations, so the answer follows the
// sidebar's order and its search. Empty when no conversation row lies outside folders.
QString ConversationHistoryController::folderTipConversationId() const
{
    for (const ConversationHistoryRows::Row &row : _sidebar.rows())
        if (row.kind() == ConversationHistoryRows::ConversationKind && !row.inFolder)
            return row.conversationId();
    return {};
}

void ConversationHistoryController::setSidebarShown(bool shown)
{
    if (_sidebarShown == shown)
        return;
    _sidebarShown = shown;
    _folderTip->reconsider();
}

void ConversationHistoryController::dismissFolderTip()
{
    _folderTip->dismiss();
}

// Runs on each state signal and after a change to the open folders. _built keeps the inputs of the
// last full build, and later calls are measured against it.
void ConversationHistoryController::rebuild()
{
    const ChatUiState &ui = _chat.uiState();
    HistoryInputs inputs;
    inputs.conversations = ui.conversations;
    inputs.folders = ui.folders;
    inputs.openConversationId = ui.conversationId.trimmed();
    for (const QString &id : ui.busyConversationIds)
        inputs.workingIds.insert(id.trimmed());
    inputs.loadingConversations = ui.loadingConversations;
    inputs.expandedFolderIds = _expansion.ids();
    inputs.now = _services.now();
    // A streamed revision changes none of what the lists show: the rows stay as they are until an
    // age they show would read otherwise. The inputs compare whole but for the clock (lists
    // shared with the last state compare at once), so every input the lists read is compared.
    if (_built &&
        inputs.now.toMSecsSinceEpoch() < std::min(_sidebar.nextAgeChange(), _pane.nextAgeChange())) {
        // Giving the copy the old clock leaves time out of the comparison. For example, with lists
        // built at 10:00:00 and the next age change at 10:01:00, an otherwise equal state at
        // 10:00:20 returns here, while one at 10:01:00 skips this test and rebuilds.
        HistoryInputs unclocked = inputs; // shared copies
        unclocked.now = _built->now;
        if (unclocked == *_built)
            return;
    }
    // Both row lists draw on this one cache, so it is told of the current conversations before
    // either list updates.
    _cache.retain(inputs.conversations);
    // Each presentation takes every conversation's texts as its state arrives (a page at a time),
    // so the first letter of a search does not resolve those in closed folders all at once.
    _sidebar.update(inputs);
    _pane.update(inputs);
    // The move comes last because both updates read the inputs.
    _built = std::move(inputs);
    if (_folderTip)
        _folderTip->reconsider();
}

// The result points into the chat state's list, so use it at once and don't keep it across a state
// change. With duplicate ids the first conversation wins; an unknown id gives null.
const Conversation *ConversationHistoryController::conversationOf(const QString &conversationId) const
{
    const QString id = conversationId.trimmed();
    for (const Conversation &c : _chat.uiState().conversations)
        if (historyTrimmedOf(c.id) == id)
            return &c;
    return nullptr;
}

// Shared ending of the edits: the future's yes or no picks the toast. The optional callback runs
// for both answers and has to check which one it got.
void ConversationHistoryController::report(core::Future<bool> request, QString success, QString failure,
                                           std::function<void(bool)> after)
{
    request.onFinished(this, [this, success = std::move(success), failure = std::move(failure),
                              after = std::move(after)](const bool &accepted) {
        // The follow-up work runs before the toast, so the rows and drag state are already settled
        // when the user is told.
        if (after)
            after(accepted);
        if (accepted)
            _services.showSuccess(success);
        else
            _services.showError(failure);
    });
}

bool ConversationHistoryController::openConversation(const QString &conversationId)
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty()) {
        _services.showError(u"Conversation ID is empty ,Try Refreshing "_s);
        return false;
    }
    _services.port->openConversation(id);
    if (_services.closeSideBar)
        _services.closeSideBar();
    return true;
}

// The flag is set and announced before the request goes out, so even an answer that came at once
// would clear it afterwards and leave it false.
void ConversationHistoryController::refresh()
{
    if (_refreshing)
        return;
    _refreshing = true;
    emit refreshingChanged();
    _services.port->refreshConversations().onFinished(this, [this](const core::Done &) {
        _refreshing = false;
        emit refreshingChanged();
    });
}

// A pull of exactly 64 counts and one of 63.9 does not. The result says whether this release
// started a refresh, so it is false while an earlier one runs.
bool ConversationHistoryController::releasePull(qreal distance)
{
    if (distance < pullToRefreshDistance || _refreshing)
        return false;
    refresh();
    return true;
}

void ConversationHistoryController::loadMore()
{
    if (!_chat.uiState().loadingConversations)
        _services.port->loadMoreConversations();
}

void ConversationHistoryController::startNewWork()
{
    _services.port->startNewWork();
}

QList<SidebarContextMenuItem>
ConversationHistoryController::conversationActions(const QString &conversationId)
{
    if (conversationId.trimmed().isEmpty()) {
        _services.showError(u"Conversation ID is empty."_s);
        return {};
    }
    // The goal entry needs both a hook and its yes; without the hook this is simply false.
    const bool journey = _services.journeyEnabled && _services.journeyEnabled();
    return SidebarContextMenuItem::conversationActions(journey, !_chat.uiState().folders.isEmpty());
}

// A conversation that can't be found is treated like one outside folders: both pass an empty
// current folder.
QList<SidebarContextMenuItem> ConversationHistoryController::moveTargets(const QString &conversationId) const
{
    const Conversation *c = conversationOf(conversationId);
    return SidebarContextMenuItem::moveToFolder(_chat.uiState().folders,
                                                c ? historyTrimmedOf(c->folderId) : QString());
}

QList<SidebarContextMenuItem> ConversationHistoryController::folderActions(const QString &folderId) const
{
    if (folderId.trimmed().isEmpty())
        return {};
    return SidebarContextMenuItem::folderActions();
}

QString ConversationHistoryController::conversationName(const QString &conversationId) const
{
    const Conversation *c = conversationOf(conversationId);
    return c ? c->conversationName.value_or(QString()) : QString();
}

// Does nothing without a hook or when the conversation is no longer in the state, so the hook is
// not called for a chat that has gone while its menu was open.
void ConversationHistoryController::chooseGoal(const QString &conversationId)
{
    if (_services.chooseJourneyGoal && conversationOf(conversationId))
        _services.chooseJourneyGoal(conversationId, conversationName(conversationId));
}

QString ConversationHistoryController::folderName(const QString &folderId) const
{
    const QString id = folderId.trimmed();
    for (const ConversationFolder &f : _chat.uiState().folders)
        if (historyTrimmedOf(f.id) == id)
            return f.name.value_or(QString());
    return {};
}

// A blank answer returns before report(), so it brings neither a request nor a toast.
void ConversationHistoryController::renameConversation(const QString &conversationId, const QString &answer)
{
    const QString id = conversationId.trimmed();
    const QString name = answer.trimmed();
    if (id.isEmpty() || name.isEmpty())
        return;
    report(_services.port->renameConversation(id, name), u"Conversation renamed."_s,
           u"Failed to rename conversation."_s);
}

void ConversationHistoryController::moveConversationByMenu(const QString &conversationId,
                                                           const QString &value)
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty() || !value.startsWith(u"folder:"_s))
        return;
    // Seven is the length of "folder:". "folder: abc" gives the target "abc", and a bare "folder:"
    // gives an empty one, which is sent as no folder.
    const QString target = value.mid(7).trimmed();
    report(_services.port->moveConversationToFolder(id, target.isEmpty() ? std::nullopt
                                                                         : std::optional<QString>(target)),
           u"Work moved."_s, u"Unable to move work."_s);
}

void ConversationHistoryController::deleteConversation(const QString &conversationId)
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    report(_services.port->deleteConversation(id), u"Conversation deleted."_s,
           u"Failed to delete conversation."_s);
}

// The flag alone decides whether the section is the one outside folders; an empty section id
// without it is compared like any other id.
bool ConversationHistoryController::acceptsDrop(const QString &payloadFolderId,
                                                const QString &sectionFolderId, bool outsideFolders) const
{
    return history::acceptsDrop(payloadFolderId,
                                outsideFolders ? std::nullopt : std::optional<QString>(sectionFolderId));
}

// The id is kept as well as the flag, because the answer to the move arrives after the drag has
// ended and must be matched to it.
void ConversationHistoryController::beginDrag(const QString &conversationId)
{
    _dragging = true;
    _draggingId = conversationId.trimmed();
    _folderTip->dragBegan();
}

void ConversationHistoryController::endDrag(bool accepted)
{
    _dragging = false;
    // A cancelled drag forgets its id at once. An accepted one keeps it until dropConversation()
    // gets the runtime's answer and clears it there.
    if (!accepted) {
        _draggingId.reset();
        _folderTip->dragCancelled();
    } else {
        // The tip waits for the move's answer.
        emit folderTipChanged();
    }
}

// An empty folder id moves the conversation out of folders. The callback takes copies of the id
// and target, as the answer may come after this call has returned.
void ConversationHistoryController::dropConversation(const QString &conversationId, const QString &folderId)
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    const QString target = folderId.trimmed();
    report(_services.port->moveConversationToFolder(id, target.isEmpty() ? std::nullopt
                                                                         : std::optional<QString>(target)),
           u"Conversation moved."_s, u"Unable to move conversation."_s, [this, id, target](bool accepted) {
               // The id is compared before the reset below, which would make the match false. The
               // tip thus learns whether the answer belongs to the drag it has been following.
               _folderTip->moveEnded(accepted, !target.isEmpty(), _draggingId == id);
               // A refused move of some other conversation leaves the remembered drag as it is.
               if (accepted || _draggingId == id) {
                   _draggingId.reset();
                   _dragging = false;
               }
           });
}

void ConversationHistoryController::toggleFolder(const QString &folderId)
{
    const QString id = folderId.trimmed();
    if (id.isEmpty())
        return;
    _expansion.setExpanded(id, !_expansion.isExpanded(id));
    // Open folders are kept here and not in the chat's state, so no state signal will follow and
    // the lists are rebuilt by hand.
    rebuild();
}

void ConversationHistoryController::startConversationInFolder(const QString &folderId)
{
    const QString id = folderId.trimmed();
    if (id.isEmpty())
        return;
    // The folder is opened, not toggled, so one that is already open stays open and the new
    // conversation's section is in view.
    _expansion.setExpanded(id, true);
    rebuild();
    _services.port->createConversationInFolder(id);
    if (_services.closeSideBar)
        _services.closeSideBar();
}

void ConversationHistoryController::createFolder(const QString &answer)
{
    const QString name = answer.trimmed();
    if (name.isEmpty())
        return;
    report(_services.port->createConversationFolder(name), u"Folder created."_s,
           u"Unable to create folder."_s);
}

void ConversationHistoryController::renameFolder(const QString &folderId, const QString &answer)
{
    const QString id = folderId.trimmed();
    const QString name = answer.trimmed();
    if (id.isEmpty() || name.isEmpty())
        return;
    report(_services.port->renameConversationFolder(id, name), u"Folder renamed."_s,
           u"Unable to rename folder."_s);
}

void ConversationHistoryController::deleteFolder(const QString &folderId)
{
    const QString id = folderId.trimmed();
    if (id.isEmpty())
        return;
    report(_services.port->deleteConversationFolder(id), u"Folder deleted."_s, u"Unable to delete folder."_s,
           [this, id](bool accepted) {
               if (!accepted)
                   return;
               // The expansion record is dropped only after a yes, so a refused deletion leaves
               // the folder open as it was. The rebuild then takes the shorter set of ids.
               _expansion.setExpanded(id, false);
               rebuild();
           });
}

// Replaces whatever flow was under way. When the step is not a menu, as for a blank id, no flow
// starts and a later choice has no effect.
HistoryMenuStep ConversationHistoryController::openConversationMenu(const QString &conversationId)
{
    HistoryMenuStep step = HistoryMenuStep::menu(conversationActions(conversationId));
    _flow = step.kind == HistoryMenuStepKind::Menu ? Flow::ConversationMenu : Flow::None;
    _flowConversationId = conversationId;
    return step;
}

HistoryMenuStep ConversationHistoryController::openFolderMenu(const QString &folderId)
{
    HistoryMenuStep step = HistoryMenuStep::menu(folderActions(folderId));
    _flow = step.kind == HistoryMenuStepKind::Menu ? Flow::FolderMenu : Flow::None;
    _flowFolderId = folderId;
    return step;
}

HistoryMenuStep ConversationHistoryController::promptCreateFolder()
{
    _flow = Flow::CreateFolder;
    return HistoryMenuStep::prompt(u"Create folder"_s, u"Folder name"_s, QString());
}

// Moves the flow one step on. The returned step tells the view what to open next; an empty step
// means the choice was carried out or meant nothing here.
HistoryMenuStep ConversationHistoryController::chooseMenuEntry(const QString &value)
{
    // Taking the flow out first makes each choice good for one use. Branches that need another
    // answer set it again, so a repeated choice after "goal" finds None and does nothing.
    const Flow flow = std::exchange(_flow, Flow::None);
    if (flow == Flow::ConversationMenu) {
        if (value == u"move"_s) {
            // The move menu is a second menu over the same conversation, so _flowConversationId
            // stays and the next choice lands in the MoveMenu branch.
            HistoryMenuStep step = HistoryMenuStep::menu(moveTargets(_flowConversationId));
            if (step.kind == HistoryMenuStepKind::Menu)
                _flow = Flow::MoveMenu;
            return step;
        }
        if (value == u"rename"_s) {
            _flow = Flow::RenameConversation;
            return HistoryMenuStep::prompt(u"Rename conversation"_s, u"Conversation name"_s,
                                           conversationName(_flowConversationId));
        }
        if (value == u"goal"_s)
            chooseGoal(_flowConversationId);
        if (value == u"delete"_s) {
            _flow = Flow::DeleteConversation;
            return HistoryMenuStep::confirmation(u"Delete conversation?"_s,
                                                 u"This conversation will be removed permanently."_s);
        }
    } else if (flow == Flow::MoveMenu) {
        moveConversationByMenu(_flowConversationId, value);
    } else if (flow == Flow::FolderMenu) {
        // Starting work needs no further answer, so the flow stays ended and the empty step below
        // is returned.
        if (value == u"new"_s)
            startConversationInFolder(_flowFolderId);
        if (value == u"rename"_s) {
            _flow = Flow::RenameFolder;
            return HistoryMenuStep::prompt(u"Rename folder"_s, u"Folder name"_s, folderName(_flowFolderId));
        }
        if (value == u"delete"_s) {
            _flow = Flow::DeleteFolder;
            return HistoryMenuStep::confirmation(u"Delete folder?"_s,
                                                 u"Work in it will move outside folders."_s);
        }
    }
    return {};
}

// A blank text still ends the flow: the called method sends nothing, and the prompt counts as
// cancelled.
void ConversationHistoryController::savePrompt(const QString &text)
{
    // Only the open prompt's answer ends the flow; a confirmation's waits for its own.
    if (_flow == Flow::RenameConversation)
        renameConversation(_flowConversationId, text);
    else if (_flow == Flow::RenameFolder)
        renameFolder(_flowFolderId, text);
    else if (_flow == Flow::CreateFolder)
        createFolder(text);
    else
        return;
    _flow = Flow::None;
}

// Acts just for the two delete flows. A call during a name prompt or with no flow leaves
// everything as it is, and a second call after a deletion finds None.
void ConversationHistoryController::confirmPrompt()
{
    if (_flow == Flow::DeleteConversation)
        deleteConversation(_flowConversationId);
    else if (_flow == Flow::DeleteFolder)
        deleteFolder(_flowFolderId);
    else
        return;
    _flow = Flow::None;
}

} // namespace osvara::chat
