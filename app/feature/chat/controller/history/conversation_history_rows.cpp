#include "feature/chat/controller/history/conversation_history_rows.h"

#include "feature/chat/controller/history/conversation_row_rules.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QString trimmedOf(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

QString searchableOf(const std::optional<QString> &text)
{
    return text ? text->trimmed().toLower() : QString();
}

ConversationRowCache::Entry entryOf(const Conversation &conversation)
{
    ConversationRowCache::Entry entry;
    entry.source = conversation;
    entry.title = history::resolveTitle(conversation);
    entry.titleLowered = history::unitLowerCase(entry.title);
    entry.preview = history::resolvePreview(conversation, entry.title);
    entry.icon = WorkHistoryIconResolver::resolve(entry.title + u' ' + entry.preview);
    entry.activity = history::activityTimeOf(conversation);
    entry.searchable = {searchableOf(conversation.conversationName), searchableOf(conversation.firstMessage),
                        searchableOf(conversation.lastMessage), searchableOf(conversation.id)};
    return entry;
}

} // namespace

bool ConversationRowCache::Entry::matches(const QString &query) const
{
    return std::any_of(searchable.cbegin(), searchable.cend(),
                       [&](const QString &text) { return text.contains(query); });
}

ConversationRowCache::Shared ConversationRowCache::of(const Conversation &conversation)
{
    const QString id = trimmedOf(conversation.id);
    if (id.isEmpty())
        return std::make_shared<const Entry>(entryOf(conversation));
    auto found = _entries.find(id);
    if (found == _entries.end())
        return *_entries.insert(id, std::make_shared<const Entry>(entryOf(conversation)));
    if (!((*found)->source == conversation))
        *found = std::make_shared<const Entry>(entryOf(conversation));
    return *found;
}

void ConversationRowCache::retain(const QList<Conversation> &conversations)
{
    if (_entries.size() <= conversations.size())
        return;
    QSet<QString> listed;
    for (const Conversation &c : conversations)
        listed.insert(trimmedOf(c.id));
    for (auto it = _entries.begin(); it != _entries.end();)
        it = listed.contains(it.key()) ? std::next(it) : _entries.erase(it);
}

ConversationHistoryRows::ConversationHistoryRows(ConversationRowCache &cache, QObject *parent)
    : KeyedRowsModel(parent), _cache(cache)
{}

QHash<int, QByteArray> ConversationHistoryRows::roleNames() const
{
    return {{KeyRole, "rowKey"},
            {KindRole, "kind"},
            {ConversationIdRole, "conversationId"},
            {FolderIdRole, "folderId"},
            {InFolderRole, "inFolder"},
            {TitleRole, "title"},
            {TitleBeforeRole, "titleBefore"},
            {TitleMatchRole, "titleMatch"},
            {TitleAfterRole, "titleAfter"},
            {PreviewRole, "preview"},
            {AgeRole, "age"},
            {SelectedRole, "selected"},
            {WorkingRole, "working"},
            {IconGlyphRole, "iconGlyph"},
            {IconForegroundRole, "iconForeground"},
            {IconBackgroundRole, "iconBackground"},
            {FolderNameRole, "folderName"},
            {CountTextRole, "countText"},
            {CollapsedRole, "collapsed"},
            {FirstInSectionRole, "firstInSection"},
            {LastInSectionRole, "lastInSection"}};
}

QVariant ConversationHistoryRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row &r = _rows.at(index.row());
    switch (role) {
    case KeyRole:
        return r.key;
    case KindRole:
        return int(r.kind);
    case ConversationIdRole:
        return r.conversationId;
    case FolderIdRole:
        return r.folderId;
    case InFolderRole:
        return r.inFolder;
    case TitleRole:
        return r.title;
    case TitleBeforeRole:
        return r.titleBefore;
    case TitleMatchRole:
        return r.titleMatch;
    case TitleAfterRole:
        return r.titleAfter;
    case PreviewRole:
        return r.preview;
    case AgeRole:
        return r.age;
    case SelectedRole:
        return r.selected;
    case WorkingRole:
        return r.working;
    case IconGlyphRole:
        return r.icon.glyph();
    case IconForegroundRole:
        return r.icon.foreground;
    case IconBackgroundRole:
        return r.icon.background;
    case FolderNameRole:
        return r.folderName;
    case CountTextRole:
        return r.countText;
    case CollapsedRole:
        return r.collapsed;
    case FirstInSectionRole:
        return r.firstInSection;
    case LastInSectionRole:
        return r.lastInSection;
    default:
        return {};
    }
}

void ConversationHistoryRows::setSearchText(const QString &text)
{
    if (text == _searchText)
        return;
    _searchText = text;
    emit searchTextChanged();
    rebuild();
}

QString ConversationHistoryRows::view() const
{
    switch (_view) {
    case history::HistoryLayout::View::List:
        return u"list"_s;
    case history::HistoryLayout::View::Loading:
        return u"loading"_s;
    case history::HistoryLayout::View::NoWork:
        return u"noWork"_s;
    case history::HistoryLayout::View::NoMatch:
        return u"noMatch"_s;
    }
    return u"list"_s;
}

void ConversationHistoryRows::update(const HistoryInputs &inputs)
{
    _inputs = inputs;
    _resolved.clear();
    _resolved.reserve(_inputs.conversations.size());
    for (const Conversation &c : std::as_const(_inputs.conversations))
        _resolved.append(_cache.of(c));
    rebuild();
}

QList<ConversationHistoryRows::Row>
ConversationHistoryRows::rowsOf(const history::HistoryLayout &layout, const HistoryInputs &inputs,
                                const QList<ConversationRowCache::Shared> &resolved,
                                const QString &searchText)
{
    const Conversation *const first = inputs.conversations.constData();
    QList<Row> rows;
    qsizetype expected = layout.folders.size() * 2 + layout.unfiled.size();
    for (const history::HistoryFolderGroup &group : layout.folders)
        expected += group.conversations.size();
    rows.reserve(expected);
    QSet<QString> seen; // one row per key: the first of equal ids
    seen.reserve(expected);
    const qint64 nowMs = inputs.now.toMSecsSinceEpoch();
    const QString needle = searchText.trimmed().toLower();
    const auto conversationRow = [&](const Conversation &c, const QString &folderId, bool inFolder,
                                     qsizetype position) {
        const QString id = trimmedOf(c.id);
        Row row;
        row.key = u"conversation:"_s + (id.isEmpty() ? u"#"_s + QString::number(position) : id);
        if (seen.contains(row.key))
            return;
        seen.insert(row.key);
        const ConversationRowCache::Entry &entry = *resolved.at(&c - first);
        row.kind = ConversationKind;
        row.conversationId = id;
        row.folderId = folderId;
        row.inFolder = inFolder;
        row.title = entry.title;
        row.preview = entry.preview;
        row.icon = entry.icon;
        row.age = history::formatAge(entry.activity, nowMs);
        row.selected = !id.isEmpty() && id == inputs.openConversationId;
        row.working = !id.isEmpty() && inputs.workingIds.contains(id);
        if (const auto range = history::findHighlight(entry.title, needle, entry.titleLowered)) {
            row.titleBefore = entry.title.left(range->start);
            row.titleMatch = entry.title.mid(range->start, range->length);
            row.titleAfter = entry.title.mid(range->start + range->length);
        } else {
            row.titleBefore = entry.title;
        }
        rows.append(std::move(row));
    };
    qsizetype position = 0;
    for (qsizetype f = 0; f < layout.folders.size(); ++f) {
        const history::HistoryFolderGroup &group = layout.folders.at(f);
        Row header;
        header.key = u"folder:"_s + (group.folderId.isEmpty() ? u"#"_s + QString::number(f) : group.folderId);
        if (seen.contains(header.key))
            continue;
        seen.insert(header.key);
        header.kind = FolderKind;
        header.folderId = group.folderId;
        header.inFolder = true;
        const QString name = trimmedOf(group.folder.name);
        header.folderName = name.isEmpty() ? u"Untitled folder"_s : name;
        header.icon = WorkHistoryIconResolver::resolve(name);
        const qsizetype n = group.conversations.size();
        if (n > 0)
            header.countText = QString::number(n) + (n == 1 ? u" conversation"_s : u" conversations"_s);
        header.collapsed = group.folderId.isEmpty() || !inputs.expandedFolderIds.contains(group.folderId);
        header.firstInSection = true;
        header.lastInSection = header.collapsed;
        const bool collapsed = header.collapsed;
        rows.append(std::move(header));
        if (collapsed)
            continue;
        if (group.conversations.isEmpty()) {
            Row hint;
            hint.key = u"hint:"_s + group.folderId;
            hint.kind = HintKind;
            hint.folderId = group.folderId;
            hint.inFolder = true;
            hint.lastInSection = true;
            seen.insert(hint.key);
            rows.append(std::move(hint));
            continue;
        }
        for (const Conversation *c : group.conversations)
            conversationRow(*c, group.folderId, true, position++);
        rows.last().lastInSection = true;
    }
    const qsizetype firstUnfiled = rows.size();
    for (const Conversation *c : layout.unfiled)
        conversationRow(*c, QString(), false, position++);
    if (rows.size() > firstUnfiled) {
        rows[firstUnfiled].firstInSection = true;
        rows.last().lastInSection = true;
    }
    return rows;
}

QList<int> ConversationHistoryRows::changedRoles(const Row &before, const Row &after)
{
    QList<int> roles;
    const auto differs = [&](bool changed, int role) {
        if (changed)
            roles.append(role);
    };
    differs(before.kind != after.kind, KindRole);
    differs(before.conversationId != after.conversationId, ConversationIdRole);
    differs(before.folderId != after.folderId, FolderIdRole);
    differs(before.inFolder != after.inFolder, InFolderRole);
    differs(before.title != after.title, TitleRole);
    differs(before.titleBefore != after.titleBefore, TitleBeforeRole);
    differs(before.titleMatch != after.titleMatch, TitleMatchRole);
    differs(before.titleAfter != after.titleAfter, TitleAfterRole);
    differs(before.preview != after.preview, PreviewRole);
    differs(before.age != after.age, AgeRole);
    differs(before.selected != after.selected, SelectedRole);
    differs(before.working != after.working, WorkingRole);
    differs(before.icon.codePoint != after.icon.codePoint, IconGlyphRole);
    differs(before.icon.foreground != after.icon.foreground, IconForegroundRole);
    differs(before.icon.background != after.icon.background, IconBackgroundRole);
    differs(before.folderName != after.folderName, FolderNameRole);
    differs(before.countText != after.countText, CountTextRole);
    differs(before.collapsed != after.collapsed, CollapsedRole);
    differs(before.firstInSection != after.firstInSection, FirstInSectionRole);
    differs(before.lastInSection != after.lastInSection, LastInSectionRole);
    return roles;
}

void ConversationHistoryRows::rebuild()
{
    const Conversation *const first = std::as_const(_inputs.conversations).constData();
    const history::HistoryLayout layout =
        history::layoutHistory(_inputs.conversations, _inputs.folders, _inputs.loadingConversations,
                               _searchText, [this, first](const Conversation &c, const QString &query) {
                                   return _resolved.at(&c - first)->matches(query);
                               });
    QList<Row> next;
    if (layout.view == history::HistoryLayout::View::List)
        next = rowsOf(layout, _inputs, _resolved, _searchText);
    syncRows(
        _rows, 0, _rows.size(), next, [](const Row &r) { return r.key; }, &changedRoles);
    const bool unfiled = std::any_of(_rows.cbegin(), _rows.cend(),
                                     [](const Row &r) { return r.kind == ConversationKind && !r.inFolder; });
    if (layout.view != _view || unfiled != _hasUnfiled) {
        _view = layout.view;
        _hasUnfiled = unfiled;
        emit viewChanged();
    }
}

} // namespace osvara::chat
