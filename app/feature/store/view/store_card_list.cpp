/*
 * Feeds views three flat row models: store cards, titled sections that each own a card list, and
 * category chips. A setter receives the complete new list, works out how it differs from the rows
 * held, and announces only that difference, with each insert, move or removal between its begin
 * and end calls as Qt's model contract requires. The card list chooses between a rewrite by
 * position, a drop-and-insert pass and a search-and-move loop, while the section list hands cards
 * down to its children. countChanged comes after the row signals, so whoever reads count then
 * finds the final size.
 */
#include "feature/store/view/store_card_list.h"

#include <QSet>

namespace osvara::store {

namespace {

// The pointer test spares a full compare for cards shared by both lists; the value test catches
// equal cards built anew, which would otherwise raise a needless dataChanged. Both references are
// dereferenced, so the lists must not hold null entries.
bool sameCard(const StoreCardRef &a, const StoreCardRef &b)
{
    return a == b || *a == *b;
}

} // namespace

int StoreCardList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_cards.size());
}

QVariant StoreCardList::data(const QModelIndex &index, int role) const
{
    // The row is checked against the size too, as an index kept by a caller can outlast the row it
    // was made for.
    if (!index.isValid() || index.row() < 0 || index.row() >= _cards.size())
        return {};
    const StoreCard &c = *_cards.at(index.row());
    if (role == CardRole)
        return QVariant::fromValue(c);
    if (role == KeyRole)
        return c.key;
    return {};
}

QHash<int, QByteArray> StoreCardList::roleNames() const
{
    return {{CardRole, "card"}, {KeyRole, "cardKey"}};
}

QList<StoreCard> StoreCardList::cards() const
{
    QList<StoreCard> out;
    out.reserve(_cards.size());
    for (const StoreCardRef &card : _cards)
        out.append(*card);
    return out;
}

// Wraps each card in a fresh reference, so no pointer matches the rows held and unchanged cards
// are recognised by value alone.
void StoreCardList::setCards(const QList<StoreCard> &next)
{
    QList<StoreCardRef> refs;
    refs.reserve(next.size());
    for (const StoreCard &card : next)
        refs.append(std::make_shared<const StoreCard>(card));
    setCards(refs);
}

void StoreCardList::setCards(const QList<StoreCardRef> &next)
{
    const int before = int(_cards.size());
    QSet<QString> shown;
    shown.reserve(_cards.size());
    for (const StoreCardRef &card : std::as_const(_cards))
        shown.insert(card->key);
    qsizetype kept = 0;
    for (const StoreCardRef &card : next)
        kept += shown.contains(card->key) ? 1 : 0;
    // Arrivals plus departures. With 10 rows held and 12 wanted, 9 of them shared, that is 3 + 1 =
    // 4: below the limit and below the 9 kept, so rows are matched by key. A first fill keeps 0,
    // so it always takes the rewrite, which makes it a single insert.
    const qsizetype comingAndGoing = (next.size() - kept) + (_cards.size() - kept);
    if (_keepsRowsInPlace || comingAndGoing > rewriteAbove || comingAndGoing > kept) {
        rewriteInPlace(next);
        if (before != _cards.size())
            emit countChanged();
        return;
    }
    // Reached with few changes. A false return has left the rows untouched, so the loop below can
    // start from the same state.
    if (dropAndInsertInOrder(next)) {
        if (before != _cards.size())
            emit countChanged();
        return;
    }
    // Before each pass, rows 0 to i - 1 already match the new list. For A B C becoming C A B, C is
    // found at row 2 and moved to 0, after which A and B are in place: one move in all.
    for (int i = 0; i < next.size(); ++i) {
        const StoreCardRef &card = next.at(i);
        int at = -1;
        // The search starts at i so that a finished row is never taken again; a repeated key in
        // the new list finds a later row or is inserted.
        for (int j = i; j < _cards.size(); ++j) {
            if (_cards.at(j)->key == card->key) {
                at = j;
                break;
            }
        }
        if (at < 0) {
            beginInsertRows({}, i, i);
            _cards.insert(i, card);
            endInsertRows();
            continue;
        }
        if (at != i) {
            // Here at is greater than i, so the move goes upwards and i is the right destination
            // both for Qt and for the list's own move.
            beginMoveRows({}, at, at, {}, i);
            _cards.move(at, i);
            endMoveRows();
        }
        if (!sameCard(_cards.at(i), card)) {
            _cards[i] = card;
            emit dataChanged(index(i), index(i));
        }
    }
    // Every wanted card now sits in front, so what remains past the new size is exactly what has
    // to go.
    if (_cards.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(_cards.size()) - 1);
        _cards.resize(next.size());
        endRemoveRows();
    }
    if (before != _cards.size())
        emit countChanged();
}

// Checks everything before changing anything, then removes unwanted runs and fills the gaps.
bool StoreCardList::dropAndInsertInOrder(const QList<StoreCardRef> &next)
{
    QHash<QString, qsizetype> wanted;
    wanted.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i)
        wanted.insert(next.at(i)->key, i);
    // A repeated key collapses in the hash and makes it smaller than the list; one position per
    // key is not enough then.
    if (wanted.size() != next.size())
        return false;
    qsizetype last = -1;
    for (const StoreCardRef &card : std::as_const(_cards)) {
        const auto at = wanted.constFind(card->key);
        if (at == wanted.constEnd())
            continue;
        // Kept rows must have rising positions in the new list. Equality also fails, which catches
        // a key held twice in the current rows.
        if (*at <= last)
            return false;
        last = *at;
    }
    // From the end, so that the rows before a run keep their positions.
    for (qsizetype i = _cards.size() - 1; i >= 0;) {
        if (wanted.contains(_cards.at(i)->key)) {
            --i;
            continue;
        }
        // Widens the run towards the front so that it leaves in one removal. For A B C D E
        // becoming A D E F, i stops at C, first reaches B, and rows 1 to 2 go together.
        qsizetype first = i;
        while (first > 0 && !wanted.contains(_cards.at(first - 1)->key))
            --first;
        beginRemoveRows({}, int(first), int(i));
        _cards.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    // What is left is what stays, in the new order: every other card arrives before the next kept one.
    for (qsizetype i = 0; i < next.size();) {
        if (i < _cards.size() && _cards.at(i)->key == next.at(i)->key) {
            if (!sameCard(_cards.at(i), next.at(i))) {
                _cards[i] = next.at(i);
                emit dataChanged(index(int(i)), index(int(i)));
            }
            ++i;
            continue;
        }
        // Row i holds the next kept card, and the run ends where the new list reaches its key. For
        // A D becoming A B C D, i is 1 and end stops at 3, so B and C enter as rows 1 to 2. Past
        // the last kept row, everything left is one run.
        qsizetype end = i + 1;
        while (end < next.size() && (i >= _cards.size() || next.at(end)->key != _cards.at(i)->key))
            ++end;
        beginInsertRows({}, int(i), int(end) - 1);
        for (qsizetype j = i; j < end; ++j)
            _cards.insert(j, next.at(j));
        endInsertRows();
        i = end;
    }
    return true;
}

// Leaves countChanged to setCards, which knows the size from before.
void StoreCardList::rewriteInPlace(const QList<StoreCardRef> &next)
{
    // A search that changes most rows: the shown delegates take the cards now at their positions,
    // rather than being destroyed and made again, and only the tail grows or shrinks.
    const qsizetype common = std::min(_cards.size(), next.size());
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < common; ++i) {
        if (sameCard(_cards.at(i), next.at(i)))
            continue;
        _cards[i] = next.at(i);
        if (first < 0)
            first = i;
        last = i;
    }
    // One signal spans the first to the last changed row, including equal rows between them:
    // changes at rows 2 and 7 are announced as 2 to 7.
    if (first >= 0)
        emit dataChanged(index(int(first)), index(int(last)));
    if (next.size() > _cards.size()) {
        beginInsertRows({}, int(_cards.size()), int(next.size()) - 1);
        _cards.append(next.mid(_cards.size()));
        endInsertRows();
    } else if (next.size() < _cards.size()) {
        beginRemoveRows({}, int(next.size()), int(_cards.size()) - 1);
        _cards.resize(next.size());
        endRemoveRows();
    }
}

int StoreSectionList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_sections.size());
}

QVariant StoreSectionList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _sections.size())
        return {};
    const Shown &s = _sections.at(index.row());
    switch (role) {
    case TitleRole:
        return s.title;
    case LandscapeRole:
        return s.landscape;
    case CardsRole:
        // Hands out the child list itself, which stays the same object while the section exists,
        // so changed cards are announced by that child and not by this model.
        return QVariant::fromValue(s.cards);
    case IndexRole:
        // Sections are added and removed only at the end, so a row's number never changes during
        // its life.
        return index.row();
    default:
        return {};
    }
}

QHash<int, QByteArray> StoreSectionList::roleNames() const
{
    return {{TitleRole, "title"},
            {LandscapeRole, "sectionLandscape"},
            {CardsRole, "cards"},
            {IndexRole, "sectionIndex"}};
}

// The returned list belongs to this model through its parent and is deleted after its section is
// dropped, so callers should not hold on to it.
StoreCardList *StoreSectionList::cardsAt(int index) const
{
    return index >= 0 && index < _sections.size() ? _sections.at(index).cards : nullptr;
}

// Trims surplus sections first, which makes every remaining row a valid position in the new list
// for the loop that follows.
void StoreSectionList::setSections(const QList<Section> &next)
{
    const int before = int(_sections.size());
    if (_sections.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(_sections.size()) - 1);
        // Deletion waits for the event loop, so views still bound to these lists can let go of
        // them during the removal.
        for (qsizetype i = next.size(); i < _sections.size(); ++i)
            _sections[i].cards->deleteLater();
        _sections.resize(next.size());
        endRemoveRows();
    }
    for (int i = 0; i < _sections.size(); ++i) {
        const Section &section = next.at(i);
        Shown &shown = _sections[i];
        shown.cards->setCards(section.cards);
        if (shown.title != section.title || shown.landscape != section.landscape) {
            shown.title = section.title;
            shown.landscape = section.landscape;
            emit dataChanged(index(i), index(i));
        }
    }
    // New sections arrive as one insert at the end: a pager follows a few hundred pages at once.
    if (next.size() > _sections.size()) {
        beginInsertRows({}, int(_sections.size()), int(next.size()) - 1);
        for (qsizetype i = _sections.size(); i < next.size(); ++i) {
            auto *cards = new StoreCardList(this);
            // The flag is read only when a list is made, so setPages has to come before the
            // setSections call that creates the sections.
            cards->setKeepsRowsInPlace(_pages);
            cards->setCards(next.at(i).cards);
            _sections.append({next.at(i).title, next.at(i).landscape, cards});
        }
        endInsertRows();
    }
    if (before != _sections.size())
        emit countChanged();
}

int DiscoverCategoryList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_categories.size());
}

QVariant DiscoverCategoryList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _categories.size())
        return {};
    const Category &c = _categories.at(index.row());
    switch (role) {
    case KeyRole:
        return c.key;
    case LabelRole:
        return c.label;
    case SelectedRole:
        return c.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> DiscoverCategoryList::roleNames() const
{
    return {{KeyRole, "categoryKey"}, {LabelRole, "label"}, {SelectedRole, "selected"}};
}

// Compares by position rather than by key. Moving the selection from one chip to another changes
// two rows and gives two dataChanged signals, without any row being made again.
void DiscoverCategoryList::setCategories(const QList<Category> &next)
{
    const int before = int(_categories.size());
    // The rail is short: rows change in place, the tail grows or shrinks.
    for (int i = 0; i < next.size() && i < _categories.size(); ++i) {
        if (!(_categories.at(i) == next.at(i))) {
            _categories[i] = next.at(i);
            emit dataChanged(index(i), index(i));
        }
    }
    if (next.size() > _categories.size()) {
        beginInsertRows({}, int(_categories.size()), int(next.size()) - 1);
        for (qsizetype i = _categories.size(); i < next.size(); ++i)
            _categories.append(next.at(i));
        endInsertRows();
    } else if (next.size() < _categories.size()) {
        beginRemoveRows({}, int(next.size()), int(_categories.size()) - 1);
        _categories.resize(next.size());
        endRemoveRows();
    }
    if (before != _categories.size())
        emit countChanged();
}

} // namespace osvara::store
