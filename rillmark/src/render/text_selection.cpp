/*
 * Turns a drag between two points into ranges of text, highlights them and joins them for copying.
 * A new selection first walks the container's item tree into a flat list, and each end of the
 * selection is an index into that list plus a text position. Moving the focus end rebuilds the
 * parts between the two ends, and their highlights, from that same list, so begin() or selectAll()
 * has to run before extend() has an effect. The text to copy is read back from the parts and from
 * the geometry cached while they were painted.
 */
#include "render/text_selection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

bool named(const QQuickItem *item, const char *name)
{
    return item->objectName() == QLatin1String(name);
}

bool isCode(const QQuickItem *item)
{
    return item && item->objectName() == QLatin1String(TextSelection::kCodeTextName);
}

} // namespace

TextSelection::TextSelection(QObject *parent) : QObject(parent) {}

TextSelection::~TextSelection() = default;

void TextSelection::setContainer(QQuickItem *item)
{
    if (_container == item)
        return;
    // Clearing also resets the anchor, which keeps extend() from using the list gathered from the
    // old container until begin() gathers a new one.
    clear();
    _container = item;
    emit containerChanged();
}

bool TextSelection::hasSelection() const
{
    // A press without movement leaves one part whose from equals its to, and that does not count
    // as a selection.
    for (const Part &p : _parts)
        if (p.item && p.to > p.from)
            return true;
    return false;
}

// Walks depth first, so the cells of one row end up next to each other in _items, which endAt()
// relies on. The context is passed by value: what a table, row or scroller adds to it reaches its
// own subtree and not its siblings.
void TextSelection::gather(QQuickItem *item, Entry context)
{
    if (!item->isVisible() || named(item, kWarmUpName))
        return;
    if (named(item, kBlockTextName) || named(item, kCodeTextName)) {
        _items.push_back({item, nullptr, nullptr, nullptr});
        return;
    }
    if (named(item, kTableCellName) || named(item, kTableHeaderCellName)) {
        context.item = item;
        _items.push_back(context);
        return;
    }
    if (named(item, kTableName))
        context = {nullptr, item, nullptr, nullptr};
    else if (named(item, kTableRowName))
        context.row = item;
    else if (named(item, kTableScrollerName))
        context.scroller = item;
    for (QQuickItem *child : item->childItems())
        gather(child, context);
}

void TextSelection::collect()
{
    _items.clear();
    if (_container)
        gather(_container, {});
    // Geometry of items that are gone or changed is dropped; the rest is kept for this drag.
    for (auto it = _geometry.begin(); it != _geometry.end();) {
        const bool alive =
            std::any_of(_items.begin(), _items.end(), [&](const Entry &e) { return e.item == it->first; });
        // The alive test has to come first: the key may point to a deleted item, and matches() may
        // dereference it only once it is known to be in the new list.
        it = alive && it->second->matches(*it->first) ? std::next(it) : _geometry.erase(it);
    }
}

// Builds the geometry on first use and again when the item no longer matches it. The reference is
// good until that entry is rebuilt or erased, so callers use it at once.
const TextGeometry &TextSelection::geometry(QQuickItem *item)
{
    auto &slot = _geometry[item];
    if (!slot || !slot->matches(*item))
        slot = std::make_unique<TextGeometry>(*item);
    return *slot;
}

int TextSelection::lengthOf(size_t entry)
{
    QQuickItem *item = _items[entry].item;
    return item ? geometry(item).length() : 0;
}

TextSelection::End TextSelection::endAt(QPointF point)
{
    // The first text (or table row) whose bottom lies below the point holds it; above its top means
    // its start.
    for (size_t i = 0; i < _items.size();) {
        const Entry &entry = _items[i];
        // The cells of a row count as one box, from i to last, so a point below a short cell does
        // not fall through to the next row.
        size_t last = i;
        if (entry.row)
            while (last + 1 < _items.size() && _items[last + 1].row == entry.row)
                ++last;
        QQuickItem *box = entry.row ? entry.row.data() : entry.item.data();
        if (!box || !entry.item) {
            i = last + 1;
            continue;
        }
        // With one text at y 0 to 40 and the next at 60 to 100, a point at y 50 is past the first
        // (50 >= 40) and at -10 in the second, which gives the second's start.
        const QPointF local = box->mapFromItem(_container, point);
        if (local.y() >= box->height()) {
            i = last + 1;
            continue;
        }
        if (local.y() < 0)
            return {int(i), 0};
        if (entry.row)
            return endInRow(i, last, point);
        return {int(i), geometry(entry.item).positionAt(entry.item->mapFromItem(_container, point))};
    }
    // Below everything: the end of the last text that still exists. With none left, the result
    // keeps item -1, which extend() and apply() take as no end.
    for (size_t i = _items.size(); i-- > 0;)
        if (_items[i].item)
            return {int(i), lengthOf(i)};
    return {};
}

TextSelection::End TextSelection::endInRow(size_t first, size_t last, QPointF point)
{
    // Beside the table's visible part: the row's start or end, whatever cells are scrolled out there.
    if (QQuickItem *scroller = _items[first].scroller) {
        const qreal x = scroller->mapFromItem(_container, point).x();
        if (x < 0)
            return {int(first), 0};
        if (x >= scroller->width())
            return {int(last), lengthOf(last)};
    }
    // The cell (as wide as its column, padding included) that reaches past the point; the last one
    // takes everything after it.
    for (size_t k = first; k <= last; ++k) {
        QQuickItem *cell = _items[k].item;
        if (!cell)
            continue;
        // For adjoining cells 100 and 80 wide, a point 130 into the row is past the first (130 >=
        // 100) and lands in the second.
        if (k < last && cell->mapFromItem(_container, point).x() >= cell->width())
            continue;
        const QPointF local = cell->mapFromItem(_container, point);
        // The point is within the row's height but can still lie above or below this cell's own
        // box.
        if (local.y() < 0)
            return {int(k), 0};
        if (local.y() >= cell->height())
            return {int(k), lengthOf(k)};
        return {int(k), geometry(cell).positionAt(local)};
    }
    return {int(first), 0};
}

void TextSelection::takeOver()
{
    // One selection in the app at a time: the copy shortcut of every view is then unambiguous.
    static QPointer<TextSelection> active;
    // If the view that held the selection was destroyed, the QPointer is null and there is nothing
    // to clear.
    if (active && active != this)
        active->clear();
    active = this;
}

void TextSelection::begin(QPointF point)
{
    takeOver();
    collect();
    _anchor = endAt(point);
    _focus = _anchor;
    apply();
}

// Moves the focus only. The anchor stays, so dragging back past it shrinks the selection and then
// grows it the other way.
void TextSelection::extend(QPointF point)
{
    if (_anchor.item < 0)
        return;
    _focus = endAt(point);
    apply();
}

void TextSelection::selectAll()
{
    takeOver();
    collect();
    if (_items.empty())
        return;
    _anchor = {0, 0};
    // A point this far down lies below the texts, so endAt() falls through to the end of the last
    // one.
    _focus = endAt(QPointF(0, 1e12));
    apply();
}

void TextSelection::clear()
{
    _anchor = _focus = {};
    _parts.clear();
    for (const QPointer<QQuickItem> &item : _painted)
        if (item)
            paint(item, {});
    _painted.clear();
    // The paint() calls above removed the markers of items that still exist; entries left here are
    // keyed by items that are gone.
    for (auto &[item, marker] : _markers)
        if (marker)
            marker->deleteLater();
    _markers.clear();
    _geometry.clear();
    emit selectionChanged();
}

void TextSelection::apply()
{
    std::vector<Part> parts;
    if (_anchor.item >= 0 && _focus.item >= 0) {
        // An upward drag is put in reading order. Anchor {2, 5} and focus {0, 3} become first {0,
        // 3} and last {2, 5}: item 0 from 3 to its end, item 1 whole, item 2 from 0 to 5.
        End first = _anchor, last = _focus;
        if (last.item < first.item || (last.item == first.item && last.position < first.position))
            std::swap(first, last);
        for (int i = first.item; i <= last.item; ++i) {
            const Entry &entry = _items[size_t(i)];
            QQuickItem *item = entry.item;
            if (!item)
                continue;
            const int from = i == first.item ? first.position : 0;
            const int to = i == last.item ? last.position : geometry(item).length();
            parts.push_back({item, from, to, entry.table.data(), entry.row.data()});
        }
    }
    // Items that lost their part are cleared; the others draw their new rectangles.
    std::vector<QPointer<QQuickItem>> painted;
    for (const Part &p : parts) {
        // Asking for the rectangles also leaves the geometry in the cache, where selectedText()
        // looks it up.
        paint(p.item, geometry(p.item).rects(p.from, p.to));
        painted.push_back(p.item);
    }
    for (const QPointer<QQuickItem> &item : _painted)
        if (item && std::find(painted.begin(), painted.end(), item) == painted.end())
            paint(item, {});
    _painted = std::move(painted);
    _parts = std::move(parts);
    emit selectionChanged();
}

void TextSelection::setMarker(QQmlComponent *component)
{
    if (_marker == component)
        return;
    // Existing markers were made by the old component, so they go before it is replaced.
    clear();
    _marker = component;
    emit containerChanged();
}

void TextSelection::paint(QQuickItem *item, const QList<QRectF> &rects)
{
    auto found = _markers.find(item);
    if (rects.isEmpty()) {
        if (found != _markers.end()) {
            if (found->second)
                found->second->deleteLater();
            _markers.erase(found);
        }
        return;
    }
    QVariantList list;
    for (const QRectF &r : rects)
        list << r;
    // The stored pointer is null when the marker was destroyed along with its item; a new one is
    // then made under the same key.
    QQuickItem *marker = found != _markers.end() ? found->second.data() : nullptr;
    if (!marker && _marker) {
        QQmlContext *context = _marker->creationContext() ? _marker->creationContext() : qmlContext(item);
        QObject *made = _marker->beginCreate(context);
        marker = qobject_cast<QQuickItem *>(made);
        if (!marker) {
            delete made;
            return;
        }
        // Parent and stacking are set before completeCreate(), so the marker already has its place
        // when its creation completes. As a QObject child it is destroyed with the item.
        marker->setParentItem(item);
        marker->setParent(item);
        marker->setZ(-1);
        _marker->completeCreate();
        _markers[item] = marker;
    }
    if (marker)
        marker->setProperty("rects", list);
}

QString TextSelection::separator(const Part &previous, const Part &next)
{
    // Two tables in succession have different table pointers and so get the blank line at the end.
    if (previous.table && previous.table == next.table)
        return previous.row == next.row ? u"\t"_s : u"\n"_s;
    if (isCode(previous.item) && isCode(next.item) && previous.item->parentItem() == next.item->parentItem())
        return u"\n"_s;
    // The pieces of one paragraph are cut after a space, which the piece before keeps.
    if (previous.item && next.item && named(previous.item, kBlockTextName) &&
        named(next.item, kBlockTextName) && previous.item->parentItem() == next.item->parentItem())
        return {};
    return u"\n\n"_s;
}

QString TextSelection::selectedText() const
{
    QString out;
    const Part *previous = nullptr;
    for (size_t k = 0; k < _parts.size(); ++k) {
        const Part &p = _parts[k];
        if (!p.item)
            continue;
        // This method is const and cannot build geometry, so it uses what apply() cached.
        const auto found = _geometry.find(p.item.data());
        if (found == _geometry.end())
            continue;
        const QString text = found->second->plainText(p.from, p.to);
        // An empty cell inside the selection keeps its place in the row; nothing else empty counts.
        const bool edge = k == 0 || k + 1 == _parts.size();
        // Cells "a", "" and "b" of one row give a, two tabs, b. An empty first or last part, as
        // when a drag starts at the very end of a paragraph, is dropped so that no stray separator
        // is added.
        if (text.isEmpty() && (!p.row || edge))
            continue;
        if (previous)
            out += separator(*previous, p);
        out += text;
        previous = &p;
    }
    return out;
}

bool TextSelection::copy()
{
    const QString text = selectedText();
    // Leaving here keeps an empty selection from overwriting the clipboard.
    if (text.isEmpty())
        return false;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    return true;
}

} // namespace rillmark
