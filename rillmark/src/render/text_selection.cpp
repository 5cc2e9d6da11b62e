#include "render/text_selection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

void gather(QQuickItem *item, std::vector<QPointer<QQuickItem>> &out)
{
    if (!item->isVisible())
        return;
    const QString name = item->objectName();
    if (name == QLatin1String(TextSelection::kBlockTextName) || name == QLatin1String(TextSelection::kCodeTextName)) {
        out.emplace_back(item);
        return;
    }
    for (QQuickItem *child : item->childItems())
        gather(child, out);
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
    clear();
    _container = item;
    emit containerChanged();
}

bool TextSelection::hasSelection() const
{
    for (const Part &p : _parts)
        if (p.item && p.to > p.from)
            return true;
    return false;
}

void TextSelection::collect()
{
    _items.clear();
    if (_container)
        gather(_container, _items);
    // Geometry of items that are gone or changed is dropped; the rest is kept for this drag.
    for (auto it = _geometry.begin(); it != _geometry.end();) {
        const bool alive = std::any_of(_items.begin(), _items.end(), [&](const QPointer<QQuickItem> &p) { return p == it->first; });
        it = alive && it->second->matches(*it->first) ? std::next(it) : _geometry.erase(it);
    }
}

const TextGeometry &TextSelection::geometry(QQuickItem *item)
{
    auto &slot = _geometry[item];
    if (!slot || !slot->matches(*item))
        slot = std::make_unique<TextGeometry>(*item);
    return *slot;
}

TextSelection::End TextSelection::endAt(QPointF point)
{
    // The first text whose bottom lies below the point holds it; above that text's top means its start.
    for (size_t i = 0; i < _items.size(); ++i) {
        QQuickItem *item = _items[i];
        if (!item)
            continue;
        const QPointF local = item->mapFromItem(_container, point);
        if (local.y() >= item->height())
            continue;
        if (local.y() < 0)
            return {int(i), 0};
        return {int(i), geometry(item).positionAt(local)};
    }
    for (size_t i = _items.size(); i-- > 0;)
        if (QQuickItem *item = _items[i])
            return {int(i), geometry(item).length()};
    return {};
}

void TextSelection::takeOver()
{
    // One selection in the app at a time: the copy shortcut of every view is then unambiguous.
    static QPointer<TextSelection> active;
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
        End first = _anchor, last = _focus;
        if (last.item < first.item || (last.item == first.item && last.position < first.position))
            std::swap(first, last);
        for (int i = first.item; i <= last.item; ++i) {
            QQuickItem *item = _items[size_t(i)];
            if (!item)
                continue;
            const int from = i == first.item ? first.position : 0;
            const int to = i == last.item ? last.position : geometry(item).length();
            parts.push_back({item, from, to});
        }
    }
    // Items that lost their part are cleared; the others draw their new rectangles.
    std::vector<QPointer<QQuickItem>> painted;
    for (const Part &p : parts) {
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
    QQuickItem *marker = found != _markers.end() ? found->second.data() : nullptr;
    if (!marker && _marker) {
        QQmlContext *context = _marker->creationContext() ? _marker->creationContext() : qmlContext(item);
        QObject *made = _marker->beginCreate(context);
        marker = qobject_cast<QQuickItem *>(made);
        if (!marker) {
            delete made;
            return;
        }
        marker->setParentItem(item);
        marker->setParent(item);
        marker->setZ(-1);
        _marker->completeCreate();
        _markers[item] = marker;
    }
    if (marker)
        marker->setProperty("rects", list);
}

QString TextSelection::selectedText() const
{
    QString out;
    const QQuickItem *previous = nullptr;
    for (const Part &p : _parts) {
        if (!p.item)
            continue;
        const auto found = _geometry.find(p.item.data());
        if (found == _geometry.end())
            continue;
        const QString text = found->second->plainText(p.from, p.to);
        if (text.isEmpty())
            continue;
        if (previous)
            out += isCode(previous) && isCode(p.item) && previous->parentItem() == p.item->parentItem() ? u"\n"_s
                                                                                                  : u"\n\n"_s;
        out += text;
        previous = p.item;
    }
    return out;
}

bool TextSelection::copy()
{
    const QString text = selectedText();
    if (text.isEmpty())
        return false;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    return true;
}

} // namespace rillmark
