/*
 * Builds the flat row list for one state of conversations and folders and one search text, then
 * syncs the rows on show to it. update() takes a new state: it resolves each conversation's texts
 * through the cache, makes the search index and calls rebuild(), while setSearchText() calls
 * rebuild() alone on the state already taken. rebuild() goes from matching indexes to a layout,
 * from the layout to rows and from those to the sync. The conversation list, its resolved entries,
 * its parts and the search index all share one index, the conversation's place in the state's
 * list. Rows hold bare pointers into the parts, so parts may go only after the rows pointing at
 * them were replaced.
 */
#include "feature/chat/controller/history/conversation_history_rows.h"

#include "feature/chat/controller/history/conversation_row_rules.h"

#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// An absent text and a blank one both come out empty, which the callers treat as having no id or
// no name.
QString rowTrimmedOf(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

QString searchableOf(const std::optional<QString> &text)
{
    return text ? text->trimmed().toLower() : QString();
}

// The order matters: the lowered title, the preview and the icon are all derived from the title
// resolved first. The serial stays 0 here and is set by made().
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

// Looks the entry up by trimmed id and makes a new one when the conversation's value has changed.
// A conversation without id is never stored, so each call makes it a fresh entry with a higher
// serial. Two different conversations under one id replace each other's entry in turn, and each
// caller keeps the one it was given.
ConversationRowCache::Shared ConversationRowCache::of(const Conversation &conversation)
{
    const QString id = rowTrimmedOf(conversation.id);
    if (id.isEmpty())
        return made(conversation);
    auto found = _entries.find(id);
    if (found == _entries.end())
        return *_entries.insert(id, made(conversation));
    // Replaces the pointer and leaves the old entry untouched, since lists of an earlier state may
    // still hold it.
    if (!((*found)->source == conversation))
        *found = made(conversation);
    return *found;
}

ConversationRowCache::Shared ConversationRowCache::made(const Conversation &conversation)
{
    auto entry = std::make_shared<Entry>(entryOf(conversation));
    // Counts up before assigning, so the first entry has serial 1 and a last serial of 0 means
    // that none was made.
    entry->serial = ++_serial;
    return entry;
}

void ConversationRowCache::retain(const QList<Conversation> &conversations)
{
    // A cheap way out that skips building the id set. Dropped conversations may stay cached for a
    // while, but after this call the cache holds no more entries than the list has conversations.
    if (_entries.size() <= conversations.size())
        return;
    QSet<QString> listed;
    for (const Conversation &c : conversations)
        listed.insert(rowTrimmedOf(c.id));
    for (auto it = _entries.begin(); it != _entries.end();)
        it = listed.contains(it.key()) ? std::next(it) : _entries.erase(it);
}

// A row without a fixed part reads from one shared empty part, so the accessors need no null check
// of their own.
const ConversationHistoryRows::Fixed &ConversationHistoryRows::Row::part() const
{
    static const Fixed none;
    return fixed ? *fixed : none;
}

QString ConversationHistoryRows::Row::title() const
{
    return part().texts ? part().texts->title : QString();
}

// The three title pieces are views into the entry's title and are valid only while that entry
// lives. With "Plan the trip", start 5 and length 3 they are "Plan ", "the" and " trip"; with
// length 0 the whole title is here and the other two are empty.
QStringView ConversationHistoryRows::Row::titleBefore() const
{
    const QStringView whole = part().texts ? QStringView(part().texts->title) : QStringView();
    return matchLength > 0 ? whole.left(matchStart) : whole;
}

QStringView ConversationHistoryRows::Row::titleMatch() const
{
    if (matchLength <= 0 || !part().texts)
        return {};
    return QStringView(part().texts->title).mid(matchStart, matchLength);
}

QStringView ConversationHistoryRows::Row::titleAfter() const
{
    if (matchLength <= 0 || !part().texts)
        return {};
    return QStringView(part().texts->title).mid(matchStart + matchLength);
}

QString ConversationHistoryRows::Row::preview() const
{
    return part().texts ? part().texts->preview : QString();
}

// A conversation's icon comes from its cached texts; a header shows its badge, and a hint the
// default one.
WorkHistoryIconPresentation ConversationHistoryRows::Row::icon() const
{
    return part().kind == ConversationKind && part().texts ? part().texts->icon : part().badge;
}

// Compares the row's own fields first, as they are cheap. Rows sharing one part can then differ
// only in the match; with different parts the values decide, so a part made again with equal
// content still counts as equal.
bool ConversationHistoryRows::Row::operator==(const Row &other) const
{
    if (folderId != other.folderId || inFolder != other.inFolder || countText != other.countText ||
        firstInSection != other.firstInSection || lastInSection != other.lastInSection)
        return false;
    if (fixed == other.fixed)
        return matchStart == other.matchStart && matchLength == other.matchLength;
    return changedRoles(*this, other).isEmpty();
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
            {IconRole, "icon"},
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
        return r.key();
    case KindRole:
        return int(r.kind());
    case ConversationIdRole:
        return r.conversationId();
    case FolderIdRole:
        return r.folderId;
    case InFolderRole:
        return r.inFolder;
    case TitleRole:
        return r.title();
    case TitleBeforeRole:
        // The pieces are copied into strings here because the returned value may outlive the title
        // they point into.
        return r.titleBefore().toString();
    case TitleMatchRole:
        return r.titleMatch().toString();
    case TitleAfterRole:
        return r.titleAfter().toString();
    case PreviewRole:
        return r.preview();
    case AgeRole:
        return r.age();
    case SelectedRole:
        return r.selected();
    case WorkingRole:
        return r.working();
    case IconGlyphRole:
        return r.icon().glyph();
    case IconRole:
        return QVariant::fromValue(r.icon());
    case FolderNameRole:
        return r.folderName();
    case CountTextRole:
        return r.countText;
    case CollapsedRole:
        return r.collapsed();
    case FirstInSectionRole:
        return r.firstInSection;
    case LastInSectionRole:
        return r.lastInSection;
    default:
        return {};
    }
}

// The raw text is compared, so adding a trailing space signals and rebuilds, yet the trimmed query
// stays the same and the last matches are used again. The signal goes out before the rows change.
void ConversationHistoryRows::setSearchText(const QString &text)
{
    if (text == _searchText)
        return;
    _searchText = text;
    emit searchTextChanged();
    rebuild();
}

// Takes a new state. The old clock, serial and entries are set aside before being overwritten,
// because takePreviousConversationPart() compares against them during the rebuild.
void ConversationHistoryRows::update(const HistoryInputs &inputs)
{
    _previousNowMsecs = _nowMsecs;
    _previousSerial = _takenSerial;
    _previousResolved = std::move(_resolved);
    _previousPlaces.clear();
    _inputs = inputs;
    // The local clock's conversion reads the zone each time: once per state, not once per row.
    _nowMsecs = _inputs.now.toMSecsSinceEpoch();
    // Starts at the maximum so that each conversation part used can only lower it; it stays there
    // when no conversation row is listed.
    _nextAgeChange = std::numeric_limits<qint64>::max();
    _resolved.clear();
    _resolved.reserve(_inputs.conversations.size());
    _repeatedIds.clear();
    QSet<QString> ids;
    ids.reserve(_inputs.conversations.size());
    for (const Conversation &c : std::as_const(_inputs.conversations)) {
        // Appends exactly one entry per conversation, repeated ids included, so that index i means
        // the same conversation in both lists.
        _resolved.append(_cache.of(c));
        const QString id = rowTrimmedOf(c.id);
        if (!id.isEmpty()) {
            // An insert that leaves the size unchanged means the id was there already, which finds
            // repeats with a single lookup per id.
            const qsizetype before = ids.size();
            ids.insert(id);
            if (ids.size() == before)
                _repeatedIds.insert(id);
        }
    }
    // Read after the loop, so it covers every entry this state holds; the next update uses it to
    // tell newer entries apart.
    _takenSerial = _cache.lastSerial();
    // The callback reads _resolved when a query first needs the texts, not now. That holds because
    // the index and _resolved are only replaced together, in this method.
    _search = history::HistorySearchIndex(_inputs.conversations, _inputs.folders,
                                          [this](qsizetype i) { return _resolved.at(i)->searchable; });
    // The matches are indexes into the last state's list and mean nothing in the new one.
    _matchedQuery.clear();
    _matched.clear();
    // The last state's parts stay until every row has been replaced by one of this state.
    _previous = std::exchange(_parts, Parts());
    // All slots are made up front and start null, which marks a part that no row has asked for
    // yet.
    _parts.conversations.resize(size_t(_inputs.conversations.size()));
    _parts.folders.resize(size_t(_inputs.folders.size()));
    _parts.hints.resize(size_t(_inputs.folders.size()));
    rebuild();
    _previous = Parts();
    _previousResolved.clear();
    _previousPlaces.clear();
}

// Looks for the entry at the same place first, then anywhere in the last state. Null tells the
// caller to make a new part.
std::unique_ptr<const ConversationHistoryRows::Fixed>
ConversationHistoryRows::takePreviousConversationPart(qsizetype index, bool selected, bool working)
{
    // An age is the same while the clock has not gone back and has not reached its next change.
    if (_nowMsecs < _previousNowMsecs)
        return nullptr;
    // An entry newer than the last state cannot be in its list, so the search for its place is
    // skipped. If the last state ended at serial 7, an entry with serial 8 returns at once.
    const ConversationRowCache::Entry *entry = _resolved.at(index).get();
    if (entry->serial > _previousSerial)
        return nullptr; // made for this state
    qsizetype at = index;
    if (at >= _previousResolved.size() || _previousResolved.at(at).get() != entry) {
        // Built at most once per update, on the first conversation that is not where it was, so a
        // state with nothing moved never pays for it. Filling from the back lets the earliest
        // place overwrite later ones.
        if (_previousPlaces.isEmpty())
            for (qsizetype i = _previousResolved.size() - 1; i >= 0; --i)
                _previousPlaces.insert(_previousResolved.at(i).get(), i); // the first place wins
        at = _previousPlaces.value(entry, -1);
    }
    if (at < 0 || size_t(at) >= _previous.conversations.size())
        return nullptr;
    // The slot is null when the last state never listed this conversation or when its part was
    // already taken.
    std::unique_ptr<const Fixed> &slot = _previous.conversations[size_t(at)];
    // A conversation without id is keyed by its place; its entry is never shared between states.
    if (!slot || slot->texts.get() != entry || slot->conversationId.isEmpty() || slot->selected != selected ||
        slot->working != working || _nowMsecs >= slot->ageChangesAt)
        return nullptr;
    // Only ownership moves. The part keeps its address, so old rows still point at it and the sync
    // sees old and new row sharing one part.
    return std::move(slot);
}

// Makes the part on first use and answers the same pointer for the rest of the state. For example,
// the third conversation without id gets the key "conversation:#2".
const ConversationHistoryRows::Fixed *ConversationHistoryRows::conversationPart(qsizetype index)
{
    std::unique_ptr<const Fixed> &slot = _parts.conversations[size_t(index)];
    if (slot)
        return slot.get();
    const Conversation &c = _inputs.conversations.at(index);
    const QString id = rowTrimmedOf(c.id);
    // The check for an empty id keeps conversations without id from counting as selected when no
    // conversation is open.
    const bool selected = !id.isEmpty() && id == _inputs.openConversationId;
    const bool working = !id.isEmpty() && _inputs.workingIds.contains(id);
    if (std::unique_ptr<const Fixed> kept = takePreviousConversationPart(index, selected, working)) {
        // A part taken over must be counted too, since update() has reset the earliest age change.
        _nextAgeChange = std::min(_nextAgeChange, kept->ageChangesAt);
        slot = std::move(kept);
        return slot.get();
    }
    auto part = std::make_unique<Fixed>();
    // A conversation without id is known by its place in the state's list, which a search keeps.
    part->key = u"conversation:"_s + (id.isEmpty() ? u"#"_s + QString::number(index) : id);
    part->kind = ConversationKind;
    part->conversationId = id;
    part->texts = _resolved.at(index);
    part->age = history::formatAge(part->texts->activity, _nowMsecs);
    part->ageChangesAt = history::nextAgeChange(part->texts->activity, _nowMsecs);
    _nextAgeChange = std::min(_nextAgeChange, part->ageChangesAt);
    part->selected = selected;
    part->working = working;
    slot = std::move(part);
    return slot.get();
}

// The index is the folder's place in the state's list, not among the visible folders, so a search
// that hides folders does not shift the slots or the "#" keys.
const ConversationHistoryRows::Fixed *
ConversationHistoryRows::folderPart(qsizetype index, const history::HistoryFolderGroup &group)
{
    std::unique_ptr<const Fixed> &slot = _parts.folders[size_t(index)];
    if (slot)
        return slot.get();
    QString key =
        u"folder:"_s + (group.folderId.isEmpty() ? u"#"_s + QString::number(index) : group.folderId);
    const QString name = rowTrimmedOf(group.folder.name);
    // A folder without id cannot be looked up among the expanded ones, so it always shows
    // collapsed.
    const bool collapsed = group.folderId.isEmpty() || !_inputs.expandedFolderIds.contains(group.folderId);
    // The last state's header at the same place, when it shows the same folder the same way (a
    // folder without a name is made again: its shown name is not the one its badge comes from).
    if (size_t(index) < _previous.folders.size() && !name.isEmpty()) {
        std::unique_ptr<const Fixed> &kept = _previous.folders[size_t(index)];
        if (kept && kept->key == key && kept->collapsed == collapsed && kept->folderName == name) {
            slot = std::move(kept);
            return slot.get();
        }
    }
    auto part = std::make_unique<Fixed>();
    part->key = std::move(key);
    part->kind = FolderKind;
    part->folderName = name.isEmpty() ? u"Untitled folder"_s : name;
    // Resolved from the trimmed name itself, so an unnamed folder's badge does not depend on the
    // placeholder text.
    part->badge = WorkHistoryIconResolver::resolve(name);
    part->collapsed = collapsed;
    slot = std::move(part);
    return slot.get();
}

// The id alone is enough for the key: hints appear only under open folders, and a folder without
// id is never open.
const ConversationHistoryRows::Fixed *ConversationHistoryRows::hintPart(qsizetype index,
                                                                        const QString &folderId)
{
    std::unique_ptr<const Fixed> &slot = _parts.hints[size_t(index)];
    if (slot)
        return slot.get();
    auto part = std::make_unique<Fixed>();
    part->key = u"hint:"_s + folderId;
    part->kind = HintKind;
    slot = std::move(part);
    return slot.get();
}

QList<ConversationHistoryRows::Row> ConversationHistoryRows::rowsOf(const history::HistoryLayout &layout)
{
    // A conversation's index is its distance from this address, so the layout must point into this
    // very list, and the list must not be modified while rows are made.
    const Conversation *const firstConversation = std::as_const(_inputs.conversations).constData();
    QList<Row> rows;
    // An upper bound that allows each folder a header and a hint. Two open folders with 3 and 0
    // conversations plus 4 unfiled reserve 11 and fill 10.
    qsizetype expected = layout.folders.size() * 2 + layout.unfiled.size();
    for (const history::HistoryFolderGroup &group : layout.folders)
        expected += group.conversations.size();
    rows.reserve(expected);
    // One row per key: the first of equal ids. Only ids the state lists twice can repeat a
    // conversation's key; folder keys are few.
    QSet<QString> seen;
    const QString needle = _searchText.trimmed().toLower();
    const auto conversationRow = [&](const Conversation &c, const QString &folderId, bool inFolder) {
        const qsizetype index = &c - firstConversation;
        Row row;
        row.fixed = conversationPart(index);
        // Conversations without id pass freely: their empty id is never among the repeated ones,
        // and their keys differ by place.
        if (!_repeatedIds.isEmpty() && _repeatedIds.contains(row.fixed->conversationId)) {
            if (seen.contains(row.fixed->key))
                return;
            seen.insert(row.fixed->key);
        }
        row.folderId = folderId;
        row.inFolder = inFolder;
        const ConversationRowCache::Entry &entry = *row.fixed->texts;
        // Only the title is highlighted. When no range is found, as for a conversation matched
        // through its messages alone, the length stays 0 and the title shows whole.
        if (const auto range = history::findHighlight(entry.title, needle, entry.titleLowered)) {
            row.matchStart = range->start;
            row.matchLength = range->length;
        }
        rows.append(std::move(row));
    };
    for (const history::HistoryFolderGroup &group : layout.folders) {
        Row header;
        header.fixed = folderPart(group.index, group);
        // Skips a later folder with the same id together with its whole section. Folder and
        // conversation keys can share one set because their prefixes differ.
        if (seen.contains(header.fixed->key))
            continue;
        seen.insert(header.fixed->key);
        header.folderId = group.folderId;
        header.inFolder = true;
        const qsizetype n = group.conversations.size();
        if (n > 0)
            header.countText = QString::number(n) + (n == 1 ? u" conversation"_s : u" conversations"_s);
        header.firstInSection = true;
        // A collapsed header is the only row of its section, so it is both first and last.
        header.lastInSection = header.fixed->collapsed;
        const bool collapsed = header.fixed->collapsed;
        rows.append(std::move(header));
        if (collapsed)
            continue;
        if (group.conversations.isEmpty()) {
            Row hint;
            hint.fixed = hintPart(group.index, group.folderId);
            hint.folderId = group.folderId;
            hint.inFolder = true;
            hint.lastInSection = true;
            rows.append(std::move(hint));
            continue;
        }
        for (const Conversation *c : group.conversations)
            conversationRow(*c, group.folderId, true);
        // There is always a last row here: if every conversation of the group was dropped as a
        // repeat, the header itself closes the section.
        rows.last().lastInSection = true;
    }
    const qsizetype firstUnfiled = rows.size();
    for (const Conversation *c : layout.unfiled)
        conversationRow(*c, QString(), false);
    // Compares row counts instead of asking whether the layout lists unfiled conversations,
    // because all of those may have been dropped as repeats.
    if (rows.size() > firstUnfiled) {
        rows[firstUnfiled].firstInSection = true;
        rows.last().lastInSection = true;
    }
    return rows;
}

// Compares from cheap to costly: a shared part skips all it holds, and shared texts skip the
// title. A conversation that only became selected has a new part with the same texts and reports
// SelectedRole alone.
QList<int> ConversationHistoryRows::changedRoles(const Row &before, const Row &after)
{
    QList<int> roles;
    const auto differs = [&](bool changed, int role) {
        if (changed)
            roles.append(role);
    };
    const bool samePart = before.fixed == after.fixed;
    const bool sameTexts = samePart || before.texts() == after.texts();
    const bool sameMatch = before.matchStart == after.matchStart && before.matchLength == after.matchLength;
    if (!samePart) {
        differs(before.kind() != after.kind(), KindRole);
        differs(before.conversationId() != after.conversationId(), ConversationIdRole);
    }
    differs(before.folderId != after.folderId, FolderIdRole);
    differs(before.inFolder != after.inFolder, InFolderRole);
    if (!sameTexts)
        differs(before.title() != after.title(), TitleRole);
    // The pieces depend on both title and match. If a match at 0 grows from length 2 to 3, the
    // matched and following pieces change while the empty piece before them is not reported.
    if (!sameTexts || !sameMatch) {
        differs(before.titleBefore() != after.titleBefore(), TitleBeforeRole);
        differs(before.titleMatch() != after.titleMatch(), TitleMatchRole);
        differs(before.titleAfter() != after.titleAfter(), TitleAfterRole);
    }
    if (!samePart) {
        differs(before.preview() != after.preview(), PreviewRole);
        differs(before.age() != after.age(), AgeRole);
        differs(before.selected() != after.selected(), SelectedRole);
        differs(before.working() != after.working(), WorkingRole);
        const WorkHistoryIconPresentation from = before.icon(), to = after.icon();
        differs(from.codePoint != to.codePoint, IconGlyphRole);
        differs(from != to, IconRole);
        differs(before.folderName() != after.folderName(), FolderNameRole);
    }
    differs(before.countText != after.countText, CountTextRole);
    if (!samePart)
        differs(before.collapsed() != after.collapsed(), CollapsedRole);
    differs(before.firstInSection != after.firstInSection, FirstInSectionRole);
    differs(before.lastInSection != after.lastInSection, LastInSectionRole);
    return roles;
}

// An empty query matches everything in order, and a loading state matches nothing. That early
// return leaves the last query and its matches alone, so clearing the search and typing the same
// text again costs no new test.
QList<qsizetype> ConversationHistoryRows::matchingConversations()
{
    const QString query = _searchText.trimmed().toLower();
    if (query.isEmpty() || _inputs.loadingConversations || _inputs.conversations.isEmpty()) {
        QList<qsizetype> all(_inputs.loadingConversations ? 0 : _inputs.conversations.size());
        std::iota(all.begin(), all.end(), qsizetype(0));
        return all;
    }
    // After "pla", the query "plan" tests only the earlier matches; going back to "pla" tests the
    // whole list, since "pla" does not contain "plan". An unchanged query skips the test
    // altogether.
    const bool narrows = !_matchedQuery.isEmpty() && query.contains(_matchedQuery);
    if (!narrows || query != _matchedQuery)
        _matched = _search.matching(query, narrows ? &_matched : nullptr);
    _matchedQuery = query;
    return _matched;
}

void ConversationHistoryRows::rebuild()
{
    const history::HistoryLayout layout =
        history::layoutHistory(_inputs.conversations, _inputs.folders, _inputs.loadingConversations,
                               _searchText, _search, matchingConversations());
    // Stays empty for the loading and empty views, so the sync then removes all rows.
    QList<Row> next;
    if (layout.view == history::HistoryLayout::View::List)
        next = rowsOf(layout);
    // The sync keeps its keys only while it runs, when every row's part is alive: it takes them
    // without a count of references, so matching rows by key writes nothing to the parts.
    const auto keyOf = [](const Row &r) { return QString::fromRawData(r.key().constData(), r.key().size()); };
    syncRows(_rows, 0, _rows.size(), next, keyOf, &changedRoles);
    // Read from the synced rows, so it tells what is really listed, and it is false whenever the
    // list is not the view.
    const bool unfiled = std::any_of(_rows.cbegin(), _rows.cend(), [](const Row &r) {
        return r.kind() == ConversationKind && !r.inFolder;
    });
    // Both values are set before their one shared signal, and after the rows are in place, so a
    // handler reads a view, a flag and rows that agree.
    if (layout.view != _view || unfiled != _hasUnfiled) {
        _view = layout.view;
        _hasUnfiled = unfiled;
        emit viewChanged();
    }
}

} // namespace osvara::chat
