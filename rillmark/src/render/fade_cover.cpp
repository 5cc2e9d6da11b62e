#include "render/fade_cover.h"

#include "render/flat_html_walk.h"
#include "render/rillmark_document.h"
#include "render/text_geometry.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace rillmark {
namespace {

// The text position where `unit` of `html` (one paragraph's flat rich text) stands, as
// `FlatHtmlWalk` counts the rich text reader's characters.
int positionOfUnit(QStringView html, qsizetype unit)
{
    FlatHtmlWalk walk(html);
    while (!walk.atEnd() && walk.at() < unit && walk.step()) {
    }
    return walk.count();
}

} // namespace

FadeCover::FadeCover(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void FadeCover::setWords(const RevealWords &words)
{
    if (words == _words)
        return;
    _words = words;
    invalidate();
    emit changed();
}

void FadeCover::setTarget(QQuickItem *target)
{
    if (_target == target)
        return;
    if (_target)
        disconnect(_target, nullptr, this, nullptr);
    _target = target;
    setParentItem(target);
    if (target) {
        // The words move with the text, its width, font and line height.
        connect(target, &QQuickItem::widthChanged, this, &FadeCover::invalidate);
        const QMetaObject *meta = target->metaObject();
        const int slot = staticMetaObject.indexOfSlot("invalidate()");
        for (const char *name : {"text", "font", "lineHeight"}) {
            const int property = meta->indexOfProperty(name);
            if (property >= 0 && meta->property(property).hasNotifySignal())
                connect(target, meta->property(property).notifySignal(), this, staticMetaObject.method(slot));
        }
    }
    invalidate();
    emit changed();
}

void FadeCover::setShift(int shift)
{
    if (shift == _shift)
        return;
    _shift = shift;
    invalidate();
    emit changed();
}

void FadeCover::setDocument(RillmarkDocument *document)
{
    if (_document == document)
        return;
    disconnect(_tick);
    _document = document;
    invalidate();
    emit changed();
}

void FadeCover::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    invalidate();
    emit changed();
}

bool FadeCover::fading() const
{
    return _words.count() > 0 && _color.alpha() > 0 && _document && _document->revealTime() < _words.endMs();
}

double FadeCover::coverOpacity(int word) const
{
    return _document ? 1.0 - _words.shown(word, _document->revealTime()) : 0.0;
}

void FadeCover::invalidate()
{
    _dirty = true;
    if (fading()) {
        if (!_tick)
            _tick = connect(_document, &RillmarkDocument::revealTimeChanged, this, &FadeCover::tick);
        polish();
    } else {
        tick();
    }
}

void FadeCover::tick()
{
    if (!fading()) {
        disconnect(_tick);
        if (_patches.isEmpty())
            return;
        _patches.clear();
    }
    update();
}

void FadeCover::updatePolish()
{
    if (!_dirty)
        return;
    _dirty = false;
    _patches.clear();
    if (_target && fading()) {
        const TextGeometry geometry(*_target);
        const QString html = _target->property("text").toString();
        for (int word = 0; word < _words.count(); ++word) {
            const qsizetype from = qsizetype(_words.starts[word]) + _shift;
            const qsizetype to = qsizetype(_words.ends[word]) + _shift;
            if (from < 0 || to > html.size() || from >= to)
                continue;
            // Two pixels to each side take in what a glyph draws past its box (a j's tail, an
            // italic's overhang), short of the next word across the space.
            for (const QRectF &rect : geometry.rects(positionOfUnit(html, from), positionOfUnit(html, to)))
                _patches << Patch{rect.adjusted(-2, 0, 2, 0), word};
        }
    }
    update();
}

QSGNode *FadeCover::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Other patches make a new subtree: the software renderer repaints where the old one stood and
    // paints the new one whole, which it does not for children added to or removed from a node.
    if (old && old->childCount() != int(_patches.size())) {
        delete old;
        old = nullptr;
    }
    if (_patches.isEmpty())
        return nullptr;
    QSGNode *root = old ? old : new QSGNode;
    if (!old)
        for (qsizetype i = 0; i < _patches.size(); ++i)
            root->appendChildNode(window()->createRectangleNode());
    QSGNode *child = root->firstChild();
    for (const Patch &patch : std::as_const(_patches)) {
        auto *node = static_cast<QSGRectangleNode *>(child);
        QColor c = _color;
        // Never quite opaque: the software renderer leaves out an opaque rectangle's painting over
        // the text it covers (it paints the text instead), a step short of it shows nothing of it.
        c.setAlphaF(float(std::min(254.0 / 255, _color.alphaF() * coverOpacity(patch.word))));
        node->setRect(patch.rect);
        node->setColor(c);
        child = child->nextSibling();
    }
    return root;
}

} // namespace rillmark
