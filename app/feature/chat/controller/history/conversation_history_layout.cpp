/*
 * Sorts conversations into folder groups and an unfiled list, filtered by a search.
 * HistorySearchIndex first works out each conversation's folder, then, when a search first needs
 * them, joins the lower-cased texts into one buffer with a table of where each field starts. The
 * layoutHistory() overloads lead into one another: the first makes an index, the second finds the
 * matching conversations, and the last picks the view and fills the groups. Matches travel between
 * them as positions in the conversation list, so index and lists must come from the same state.
 */
#include "feature/chat/controller/history/conversation_history_layout.h"

#include <QHash>
#include <QSet>
#include <numeric>

namespace osvara::chat::history {

namespace {

// The query must already be trimmed and lower-cased, since just the text is folded here. A missing
// text matches nothing, not even an empty query.
bool contains(const std::optional<QString> &text, const QString &query)
{
    return text && text->trimmed().toLower().contains(query);
}

} // namespace

bool conversationMatches(const Conversation &conversation, const QString &query)
{
    return contains(conversation.conversationName, query) || contains(conversation.firstMessage, query) ||
           contains(conversation.lastMessage, query) || contains(conversation.id, query);
}

namespace {

QString folded(const std::optional<QString> &text)
{
    return text ? text->trimmed().toLower() : QString();
}

} // namespace

// Gives folders with the same id one key, the position of the first. Ids "a", "", "a" get the keys
// 0, -1, 0, where -1 marks a folder that can't own conversations.
HistorySearchIndex::HistorySearchIndex(const QList<Conversation> &conversations,
                                       const QList<ConversationFolder> &folders, TextsOf texts)
    : _conversations(conversations), _folders(folders), _textsOf(std::move(texts))
{
    QHash<QString, qsizetype> firstWithId;
    _folderKey.reserve(folders.size());
    for (qsizetype f = 0; f < folders.size(); ++f) {
        const QString id = folders.at(f).id.value_or(QString()).trimmed();
        if (id.isEmpty()) {
            _folderKey.append(-1);
            continue;
        }
        const auto found = firstWithId.constFind(id);
        if (found != firstWithId.constEnd()) {
            _folderKey.append(*found);
            continue;
        }
        firstWithId.insert(id, f);
        _folderKey.append(f);
    }
    _folderOf.reserve(conversations.size());
    for (const Conversation &c : conversations) {
        const QString folderId = c.folderId.value_or(QString()).trimmed();
        // A conversation whose folder id names no listed folder also gets -1, and so ends up among
        // the unfiled ones instead of vanishing.
        _folderOf.append(folderId.isEmpty() ? -1 : firstWithId.value(folderId, -1));
    }
}

// Put off until a search asks, so a layout without a query never pays for folding the texts. One
// conversation with "ab", "", "c", "d" and a folder "x" gives the buffer "abcdx" and the starts 0,
// 2, 2, 3, 4, 5.
void HistorySearchIndex::readTexts() const
{
    if (_textsRead)
        return;
    _textsRead = true;
    _starts.reserve(_conversations.size() * 4 + _folders.size() + 1);
    const auto add = [this](const QString &text) {
        _starts.append(qint32(_text.size()));
        _text += text;
    };
    for (qsizetype i = 0; i < _conversations.size(); ++i) {
        const Conversation &c = _conversations.at(i);
        const Texts fields = _textsOf ? _textsOf(i)
                                      : Texts{folded(c.conversationName), folded(c.firstMessage),
                                              folded(c.lastMessage), folded(c.id)};
        for (const QString &text : fields)
            add(text);
    }
    for (const ConversationFolder &folder : std::as_const(_folders))
        add(folded(folder.name));
    // This closing entry gives the last field an end, because field() measures up to the next
    // start.
    _starts.append(qint32(_text.size()));
}

QStringView HistorySearchIndex::field(qsizetype at) const
{
    readTexts();
    return QStringView(_text).sliced(_starts.at(at), _starts.at(at + 1) - _starts.at(at));
}

bool HistorySearchIndex::conversationMatches(qsizetype conversation, QStringView query) const
{
    for (qsizetype k = 0; k < 4; ++k)
        if (field(conversation * 4 + k).contains(query))
            return true;
    return false;
}

// The whole-buffer path does not look at the candidates, so they must include every match, as the
// results of a shorter query inside this one do. With 800 conversations, 99 candidates are tested
// singly and 100 are not.
QList<qsizetype> HistorySearchIndex::matching(QStringView query, const QList<qsizetype> *within) const
{
    QList<qsizetype> found;
    const qsizetype conversations = conversationCount();
    // A few candidates are tested one by one; many, or all, by one search through the buffer.
    if (within && within->size() * 8 < conversations) {
        found.reserve(within->size());
        for (qsizetype i : *within)
            if (conversationMatches(i, query))
                found.append(i);
        return found;
    }
    // An empty query finds nothing on this path; layoutHistory() lists all conversations itself in
    // that case.
    if (query.isEmpty() || conversations == 0)
        return found;
    readTexts();
    // The conversations' fields lie side by side in order: each hit names the field it starts in,
    // and counts when it ends inside that field. After a match the search goes on from the next
    // conversation's first field.
    const qsizetype fields = conversations * 4;
    // Folder names follow the conversations in the buffer and are cut off here, so a hit in one
    // can't pass for a conversation.
    const QStringView text = QStringView(_text).left(_starts.at(fields));
    qsizetype field = 0;
    qsizetype from = 0;
    while (field < fields) {
        const qsizetype at = text.indexOf(query, from);
        if (at < 0)
            break;
        // Steps to the field that holds the hit, passing over empty fields, whose start equals the
        // next one's.
        while (_starts.at(field + 1) <= at)
            ++field;
        // Rejects hits that run across two fields. With "ab" and "cd" side by side, "bc" is found
        // at 1 and would end at 3, past the first field's end at 2.
        if (at + query.size() <= _starts.at(field + 1)) {
            const qsizetype conversation = field / 4;
            found.append(conversation);
            field = (conversation + 1) * 4;
            // Skipping the conversation's other fields keeps it from being listed twice. After the
            // last conversation the entry still exists, and the loop ends.
            from = _starts.at(field);
        } else {
            from = at + 1;
        }
    }
    return found;
}

// Folder names come after four fields per conversation: with 3 conversations, folder 1 is field
// 13.
bool HistorySearchIndex::folderNameMatches(qsizetype folder, QStringView query) const
{
    return field(conversationCount() * 4 + folder).contains(query);
}

HistoryLayout layoutHistory(const QList<Conversation> &conversations,
                            const QList<ConversationFolder> &folders, bool loadingConversations,
                            const QString &searchText)
{
    // Both cases end in a view chosen before the index is read, so an empty one will do.
    if (loadingConversations || (conversations.isEmpty() && folders.isEmpty()))
        return layoutHistory(conversations, folders, loadingConversations, searchText, HistorySearchIndex());
    return layoutHistory(conversations, folders, loadingConversations, searchText,
                         HistorySearchIndex(conversations, folders));
}

HistoryLayout layoutHistory(const QList<Conversation> &conversations,
                            const QList<ConversationFolder> &folders, bool loadingConversations,
                            const QString &searchText, const HistorySearchIndex &index)
{
    const QString query = searchText.trimmed().toLower();
    QList<qsizetype> matching;
    if (!loadingConversations && !conversations.isEmpty()) {
        if (query.isEmpty()) {
            matching.resize(conversations.size());
            std::iota(matching.begin(), matching.end(), qsizetype(0));
        } else {
            matching = index.matching(query);
        }
    }
    return layoutHistory(conversations, folders, loadingConversations, searchText, index, matching);
}

// Expects matching to be the result for this same search text, with positions valid in
// conversations.
HistoryLayout layoutHistory(const QList<Conversation> &conversations,
                            const QList<ConversationFolder> &folders, bool loadingConversations,
                            const QString &searchText, const HistorySearchIndex &index,
                            const QList<qsizetype> &matching)
{
    HistoryLayout layout;
    const QString query = searchText.trimmed().toLower();
    if (loadingConversations) {
        layout.view = HistoryLayout::View::Loading;
        return layout;
    }
    if (conversations.isEmpty() && folders.isEmpty()) {
        layout.view = HistoryLayout::View::NoWork;
        return layout;
    }
    Q_ASSERT(index.conversationCount() == conversations.size() && index.folderCount() == folders.size());
    // By folder key: a conversation of it matches; the group that takes its conversations.
    QList<bool> hasMatch(folders.size(), false);
    if (!query.isEmpty())
        for (qsizetype i : std::as_const(matching))
            if (const qsizetype f = index.folderOf(i); f >= 0)
                hasMatch[f] = true;
    QList<qsizetype> groupOf(folders.size(), -1);
    for (qsizetype f = 0; f < folders.size(); ++f) {
        const qsizetype key = index.folderKey(f);
        // A folder stays for its own name or for a match inside it. Folders sharing an id share
        // the key, so a match keeps them all.
        const bool visible =
            query.isEmpty() || index.folderNameMatches(f, query) || (key >= 0 && hasMatch.at(key));
        if (!visible)
            continue;
        // The first visible folder of a key takes its conversations; later ones with the same id
        // stay empty.
        if (key >= 0 && groupOf.at(key) < 0)
            groupOf[key] = layout.folders.size();
        const ConversationFolder &folder = folders.at(f);
        layout.folders.append(HistoryFolderGroup{folder, folder.id.value_or(QString()).trimmed(), {}, f});
    }
    if (matching.isEmpty() && layout.folders.isEmpty()) {
        layout.view = HistoryLayout::View::NoMatch;
        return layout;
    }
    // The layout holds pointers into the caller's list, which must stay alive and unchanged while
    // the layout is used.
    const Conversation *const first = conversations.constData();
    for (qsizetype i : std::as_const(matching)) {
        const qsizetype f = index.folderOf(i);
        const qsizetype group = f >= 0 ? groupOf.at(f) : -1;
        if (group >= 0)
            layout.folders[group].conversations.append(first + i);
        else
            layout.unfiled.append(first + i);
    }
    return layout;
}

// Outside folders, just a conversation that is in a folder can be dropped; a section takes one
// from anywhere but itself. So "a" onto "a" is refused, and "a" onto "b" is accepted.
bool acceptsDrop(const QString &payloadFolderId, const std::optional<QString> &sectionFolderId)
{
    const QString from = payloadFolderId.trimmed();
    if (!sectionFolderId)
        return !from.isEmpty();
    return from != sectionFolderId->trimmed();
}

} // namespace osvara::chat::history
