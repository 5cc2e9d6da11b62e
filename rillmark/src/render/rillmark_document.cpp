/*
 * Turns Markdown text, whole or arriving in chunks, into a list model with one row per top-level
 * block or image group. Text goes into an incremental parser, and a zero-interval timer folds the
 * changes of one event loop turn into a single rebuild, which compares the parser's blocks with
 * the rows and makes again what differs. A row holds its block in two forms: the full map, and a
 * light one for the view in which long texts and lists are replaced by objects that stay alive
 * from build to build. Newly arrived words fade in, driven by a clock that ticks while a reveal
 * runs. Caches keyed by block id or path must be emptied when settings or inline objects change,
 * and row keys begin with a generation number so that rows of one text are not taken for rows of
 * the next.
 */
#include "render/rillmark_document.h"

#include "render/block_estimate.h"
#include "render/image_group.h"
#include "render/same_content.h"
#include "render/system_reveal_clock.h"
#include "render/table_export.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <utility>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

// The name becomes part of row and child keys, so a block that changes kind also changes key: a
// paragraph that turns out to be a table loses its row and gets a new one instead of being updated
// in place.
QString kindName(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Document:
        return u"DocumentNode"_s;
    case NodeKind::Heading:
        return u"HeadingNode"_s;
    case NodeKind::Paragraph:
        return u"ParagraphNode"_s;
    case NodeKind::CodeBlock:
        return u"CodeBlockNode"_s;
    case NodeKind::Blockquote:
        return u"BlockquoteNode"_s;
    case NodeKind::List:
        return u"ListNode"_s;
    case NodeKind::ListItem:
        return u"ListItemNode"_s;
    case NodeKind::Table:
        return u"TableNode"_s;
    case NodeKind::HorizontalRule:
        return u"HorizontalRuleNode"_s;
    }
    return {};
}

QString alignmentName(TableAlignment a)
{
    return toDebugString(a);
}

// Returns a reference into the node, which must outlive its use. Other kinds have no inline text
// of their own and share one static empty string, so the reference is valid for them too.
const QString &inlineText(const AstNode &node)
{
    static const QString empty;
    if (node.kind() == NodeKind::Paragraph)
        return static_cast<const ParagraphNode &>(node).text();
    if (node.kind() == NodeKind::Heading)
        return static_cast<const HeadingNode &>(node).text();
    return empty;
}

} // namespace

RillmarkDocument::RillmarkDocument(QObject *parent) : RillmarkDocument(nullptr, parent) {}

// A clock passed in stays the caller's and must outlive this document, whose destructor may still
// call it; without one the document makes and owns its own.
RillmarkDocument::RillmarkDocument(RevealClock *clock, QObject *parent)
    : QAbstractListModel(parent), _stream(std::make_unique<IncrementalStream>())
{
    if (!clock) {
        _ownClock = std::make_unique<SystemRevealClock>();
        clock = _ownClock.get();
    }
    _clock = clock;
    _rebuildTimer.setSingleShot(true);
    // A zero interval fires once control is back in the event loop, so several appends or setter
    // calls in a row cost one rebuild.
    _rebuildTimer.setInterval(0);
    connect(&_rebuildTimer, &QTimer::timeout, this, &RillmarkDocument::rebuild);
    connect(_clock, &RevealClock::ticked, this, &RillmarkDocument::tickReveals);
}

// Reveals are stopped while the clock can still be reached: a clock from outside would otherwise
// be left ticking for a document that is gone.
RillmarkDocument::~RillmarkDocument()
{
    _rebuildTimer.stop();
    stopReveals();
}

// The reveal time is brought up to date before ticking begins, so a reader does not start from the
// time of the last reveal.
void RillmarkDocument::startReveals()
{
    _revealTime = _clock->nowMs();
    _revealing = true;
    _clock->setTicking(true);
}

// Turns ticking off only if this document had turned it on, which keeps the calls to setTicking
// paired however often this is called.
void RillmarkDocument::stopReveals()
{
    if (_revealing)
        _clock->setTicking(false);
    _revealing = false;
}

qint64 RillmarkDocument::revealElapsed(const Reveal &reveal) const
{
    return _clock->nowMs() - reveal.startedMs;
}

// A valid parent is one of the rows, and rows have no children: the model is flat.
int RillmarkDocument::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

// The view gets the light form under BlockRole, while the kind is read from the full block. A row
// out of range or an unknown role gives an invalid QVariant.
QVariant RillmarkDocument::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(_rows.size()))
        return {};
    const Row &row = _rows[size_t(index.row())];
    switch (role) {
    case BlockRole:
        return row.view;
    case KeyRole:
        return row.key;
    case KindRole:
        return row.block.value(u"kind"_s);
    case FadeRole:
        return QVariant::fromValue(row.reveal.words);
    default:
        return {};
    }
}

QHash<int, QByteArray> RillmarkDocument::roleNames() const
{
    return {{BlockRole, "block"}, {KeyRole, "blockKey"}, {KindRole, "kind"}, {FadeRole, "fade"}};
}

// Gives the full block, with its texts and lists in the map itself, and not the light form that
// data() hands to views. A row out of range gives an empty map.
QVariantMap RillmarkDocument::blockAt(int row) const
{
    return row >= 0 && row < int(_rows.size()) ? _rows[size_t(row)].block : QVariantMap();
}

// Works from the full block, so a height can be had before any view of the row exists; a row out
// of range counts as 0.
qreal RillmarkDocument::estimatedHeight(int row, qreal width, qreal fontPixelSize, qreal lineHeight) const
{
    BlockEstimate estimate;
    estimate.width = width;
    estimate.fontPixelSize = fontPixelSize;
    estimate.lineHeight = lineHeight;
    return row >= 0 && row < int(_rows.size()) ? estimate.heightOf(_rows[size_t(row)].block) : 0;
}

namespace {
// One flag for the whole process, not one per document: whichever document asks first takes it.
bool warmUpPending = false;
}

void RillmarkDocument::setWarmUpOnFirstView(bool on)
{
    warmUpPending = on;
}

// Reads and clears the flag in one step, so a warm-up asked for once is handed out once.
bool RillmarkDocument::takeWarmUp() const
{
    return std::exchange(warmUpPending, false);
}

// Back to an empty, streaming document of a new generation. The timer and reveals stop first, so
// that neither acts on rows about to go, and the caches are emptied because their entries belong
// to blocks of the old text.
void RillmarkDocument::restart()
{
    _rebuildTimer.stop();
    stopReveals();
    _rebuildPending = false;
    _stream = std::make_unique<IncrementalStream>();
    _text.clear();
    _parts.clear();
    _tableRows.clear();
    _paragraphs.clear();
    _settled.clear();
    if (!_rows.empty()) {
        beginRemoveRows({}, 0, int(_rows.size()) - 1);
        _rows.clear();
        endRemoveRows();
        emit countChanged();
    }
    _light.clear();
    // The rows' light forms point at these models and views may still be reading them, so they are
    // deleted when the event loop comes round, not at once.
    for (QObject *model : std::as_const(_partModels))
        model->deleteLater();
    _partModels.clear();
    // With the number raised, block 0 of the next text gets a key no row of this text had, even if
    // both are paragraphs.
    ++_generation;
    emit generationChanged();
    if (!_streaming) {
        _streaming = true;
        emit streamingChanged();
    }
}

// All that must move together for another document to show these rows without parsing or building
// them again: parser, text, rows, caches, models and the settings they were made with.
struct RillmarkDocument::Content {
    std::unique_ptr<IncrementalStream> stream;
    QString text;
    int generation = 1;
    bool streaming = true;
    std::vector<Row> rows;
    std::unordered_map<int, BuiltPart> parts;
    std::unordered_map<int, BuiltRows> tableRows;
    std::unordered_map<int, BuiltParagraph> paragraphs;
    // The list models and text sources the rows' views read (rows hold them), owned by no document
    // while held here.
    QHash<QString, QObject *> partModels;
    // The settings the rows were built with.
    bool repair = true;
    bool imageGroups = false;
    InlineStyle inlineStyle;
    QColor headingColor;
    SyntaxTheme syntax;
    QPointer<InlineObjectSource> objects; // null once it is gone, never mistaken for a new one
};

// Runs when content is dropped without being adopted. After an adoption partModels is already
// empty, so the models that now belong to the adopting document are left alone here.
void RillmarkDocument::ContentDeleter::operator()(Content *content) const
{
    if (!content)
        return;
    // Views made from the rows may still be going away.
    for (QObject *model : std::as_const(content->partModels))
        model->deleteLater();
    delete content;
}

const QString &RillmarkDocument::textOf(const Content &content)
{
    return content.text;
}

// Moves the whole state out and leaves this document empty, streaming and in a new generation,
// ready for other text.
RillmarkDocument::ContentPtr RillmarkDocument::takeContent()
{
    // Text or settings still waiting for the timer are built in now; otherwise the rows handed
    // over would lag behind the text and parser that go with them.
    flush();
    ContentPtr content(new Content);
    content->repair = _repair;
    content->imageGroups = _imageGroups;
    content->inlineStyle = _inline;
    content->headingColor = _headingColor;
    content->syntax = _syntax;
    content->objects = _objects;
    content->generation = _generation;
    content->streaming = _streaming;
    content->text = std::exchange(_text, QString());
    content->stream = std::exchange(_stream, std::make_unique<IncrementalStream>());
    content->parts = std::exchange(_parts, {});
    content->tableRows = std::exchange(_tableRows, {});
    content->paragraphs = std::exchange(_paragraphs, {});
    // The rows' views hold these models: they go with the rows, or this document's end frees them.
    content->partModels = std::exchange(_partModels, {});
    for (QObject *model : std::as_const(content->partModels)) {
        // Without a parent the QML engine would otherwise count a model it reads as its own.
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        // Without this the models would be deleted with this document, although the content that
        // holds them may live longer.
        model->setParent(nullptr);
    }
    stopReveals();
    // These are bare addresses of blocks that leave with the rows, so they must not be compared
    // with blocks of a later text.
    _settled.clear();
    if (!_rows.empty()) {
        beginRemoveRows({}, 0, int(_rows.size()) - 1);
        // The rows move between the begin and end calls, as the model protocol requires: views are
        // told before the rows vanish and again after.
        content->rows = std::exchange(_rows, {});
        endRemoveRows();
        emit countChanged();
    }
    ++_generation;
    emit generationChanged();
    if (!_streaming) {
        _streaming = true;
        emit streamingChanged();
    }
    return content;
}

// Accepts content only into a document with no text and no rows that is still streaming. On
// refusal it returns false, and the content, taken by value, is freed with its models as the call
// ends.
bool RillmarkDocument::adoptContent(ContentPtr content)
{
    if (!content || !_text.isEmpty() || !_rows.empty() || !_streaming)
        return false;
    _rebuildTimer.stop();
    _rebuildPending = false;
    // Keys carry the generation: the rows keep theirs, and later generations count on from it.
    _generation = std::max(_generation, content->generation);
    _text = std::move(content->text);
    _stream = std::move(content->stream);
    _parts = std::move(content->parts);
    _tableRows = std::move(content->tableRows);
    _paragraphs = std::move(content->paragraphs);
    // Models this document still had of its own are replaced as a set, so they are released before
    // the map is overwritten.
    for (QObject *model : std::as_const(_partModels))
        model->deleteLater();
    _partModels = std::exchange(content->partModels, {});
    // From here on the models live and die with this document again. They keep their paths, so the
    // next build finds the same objects and the views keep their connection to them.
    for (QObject *model : std::as_const(_partModels))
        model->setParent(this);
    // The rows come with the settings they were built with; a view that sets others builds again.
    const bool settingsChange = content->repair != _repair || content->imageGroups != _imageGroups ||
                                !(content->inlineStyle == _inline) ||
                                content->headingColor != _headingColor || !(content->syntax == _syntax);
    // The settings are written straight to the fields, not through the setters: a setter would
    // mark all rows for building again, which adoption is there to avoid.
    _repair = content->repair;
    _imageGroups = content->imageGroups;
    _inline = content->inlineStyle;
    _headingColor = content->headingColor;
    _syntax = content->syntax;
    // The same derivation as in settingsTouched, repeated here because that method would also
    // schedule a rebuild.
    _headingInline = _inline;
    if (_headingColor.isValid())
        _headingInline.textColor = _headingColor;
    // Rows without chips or images do not depend on the object source, so a different source costs
    // a rebuild only if at least one row has them.
    bool withObjects = false;
    for (const Row &row : content->rows)
        withObjects = withObjects || row.hasObjects;
    if (!content->rows.empty()) {
        beginInsertRows({}, 0, int(content->rows.size()) - 1);
        _rows = std::move(content->rows);
        endInsertRows();
        emit countChanged();
    }
    emit generationChanged();
    if (!content->streaming) {
        _streaming = false;
        emit streamingChanged();
    }
    if (settingsChange)
        emit settingsChanged();
    // A pending rebuild was for this document's empty rows.
    _dirtySettings = false;
    // Chips and inline images name the source they came from.
    _dirtyObjects = withObjects && (!content->objects || content->objects != _objects);
    // The inline object source itself is not taken over: this document keeps its own. A source
    // that no longer exists counts as different even when this document has none either.
    if (_dirtyObjects)
        scheduleRebuild();
    // Words still fading in go on.
    bool anyReveal = false;
    for (const Row &row : _rows)
        anyReveal = anyReveal || row.reveal.running;
    // The rows bring their start times but not a running clock, so ticking has to be turned on
    // here for a fade to reach its end.
    if (anyReveal)
        startReveals();
    return true;
}

// Text after finish() is ignored; restart() or setText() opens the document again. The chunk goes
// to both the kept text and the parser, which must stay in step.
void RillmarkDocument::append(const QString &chunk)
{
    if (chunk.isEmpty() || !_streaming)
        return;
    _text += chunk;
    _stream->append(chunk);
    scheduleRebuild();
}

// Ends the stream. The rebuild that follows shows a last table line held back so far, and since
// reveals need a streaming document, words still fading then show in full.
void RillmarkDocument::finish()
{
    if (!_streaming)
        return;
    _stream->finish();
    _streaming = false;
    emit streamingChanged();
    scheduleRebuild();
}

// Replaces everything with a complete text and builds it before returning, so the rows can be read
// right after the call. finish() does nothing on a finished document, which is why restart(),
// which sets streaming again, has to come first.
void RillmarkDocument::setText(const QString &text)
{
    // A fresh document takes its first text in its first generation.
    if (!_text.isEmpty() || !_streaming || !_rows.empty())
        restart();
    if (!text.isEmpty()) {
        _text = text;
        _stream->append(text);
    }
    finish();
    flush();
}

// Runs a waiting rebuild at once and does nothing if none waits; rebuild() stops the timer, so the
// same work is not done twice.
void RillmarkDocument::flush()
{
    if (_rebuildPending)
        rebuild();
}

// A second request while one waits is dropped, as the waiting rebuild reads the state as it is
// when it runs.
void RillmarkDocument::scheduleRebuild()
{
    if (_rebuildPending)
        return;
    _rebuildPending = true;
    _rebuildTimer.start();
}

// The heading style is a copy of the inline style with its own text color, so it is derived again
// after a change to either. All rows are then marked for building again, since any of them may use
// the setting.
void RillmarkDocument::settingsTouched()
{
    _headingInline = _inline;
    if (_headingColor.isValid())
        _headingInline.textColor = _headingColor;
    _dirtySettings = true;
    emit settingsChanged();
    scheduleRebuild();
}

// The body of a setter whose parameter must be called value. Setting the value already held
// returns early, with no signal and no rebuild, so a binding that writes the same value again
// costs nothing.
#define RILLMARK_SETTER(name, field)                                                                         \
    if ((field) == value)                                                                                    \
        return;                                                                                              \
    (field) = value;                                                                                         \
    settingsTouched();

void RillmarkDocument::setRepairUnfinished(bool value)
{
    // The streamed path always repairs its unfinished tail; a whole text is parsed unrepaired.
    if (_repair == value)
        return;
    _repair = value;
    emit settingsChanged();
}

void RillmarkDocument::setAnimate(bool value)
{
    RILLMARK_SETTER(animate, _animate)
}
void RillmarkDocument::setRevealCovers(bool value)
{
    RILLMARK_SETTER(revealCovers, _revealCovers)
}
void RillmarkDocument::setImageGroups(bool value)
{
    RILLMARK_SETTER(imageGroups, _imageGroups)
}
void RillmarkDocument::setImagesAsLinks(bool value)
{
    RILLMARK_SETTER(imagesAsLinks, _inline.imagesAsLinks)
}
void RillmarkDocument::setTextColor(const QColor &value)
{
    RILLMARK_SETTER(textColor, _inline.textColor)
}
void RillmarkDocument::setLinkColor(const QColor &value)
{
    RILLMARK_SETTER(linkColor, _inline.linkColor)
}
void RillmarkDocument::setCodeSpanBackground(const QColor &value)
{
    RILLMARK_SETTER(codeSpanBackground, _inline.codeBackground)
}
void RillmarkDocument::setMutedColor(const QColor &value)
{
    RILLMARK_SETTER(mutedColor, _inline.mutedColor)
}
#undef RILLMARK_SETTER

// Kept apart from the inline style so that an invalid color can mean that headings take the text
// color.
void RillmarkDocument::setHeadingColor(const QColor &c)
{
    if (_headingColor == c)
        return;
    _headingColor = c;
    settingsTouched();
}

// Which style a node's text is drawn in; the heading copy is used only when a valid heading color
// is set.
const InlineStyle &RillmarkDocument::styleOf(const AstNode &node) const
{
    return node.kind() == NodeKind::Heading && _headingColor.isValid() ? _headingInline : _inline;
}

void RillmarkDocument::setCodeBackground(const QColor &c)
{
    if (_syntax.background == c)
        return;
    _syntax.background = c;
    settingsTouched();
}

void RillmarkDocument::setCodeColor(const QColor &c)
{
    if (_syntax.defaultColor == c)
        return;
    _syntax.defaultColor = c;
    settingsTouched();
}

void RillmarkDocument::setSyntaxTheme(const SyntaxTheme &theme)
{
    if (_syntax == theme)
        return;
    _syntax = theme;
    settingsTouched();
}

void RillmarkDocument::setInlineObjects(InlineObjectSource *objects)
{
    if (_objects == objects)
        return;
    // Cuts all connections from the old source to this document, so its later changes no longer
    // cause rebuilds here.
    if (_objects)
        disconnect(_objects, nullptr, this, nullptr);
    _objects = objects;
    if (_objects)
        connect(_objects, &InlineObjectSource::changed, this, &RillmarkDocument::objectsTouched);
    settingsTouched();
}

void RillmarkDocument::objectsTouched()
{
    // A chip's icon or an image's size arrived: only rows that hold inline objects are built again.
    _dirtyObjects = true;
    scheduleRebuild();
}

// True only if the row was built from these very nodes, and each was closed then and is closed
// now. The same address is not enough: an open block can grow in place, and one that has closed
// since the row was built may have gained text just before.
bool RillmarkDocument::rowUpToDate(const Row &row, const std::vector<AstNodePtr> &nodes) const
{
    if (row.nodes.size() != nodes.size())
        return false;
    for (size_t k = 0; k < nodes.size(); ++k)
        if (row.nodes[k] != nodes[k] || !row.closed[k] || !nodes[k]->closed())
            return false;
    return true;
}

// Brings the rows in line with the parser's blocks in four steps: skip the settled rows at the
// front, list what the rest should be, update rows whose keys still match, then remove and insert
// from the first key that differs.
void RillmarkDocument::rebuild()
{
    _rebuildPending = false;
    _rebuildTimer.stop();
    // Serves as a stamp: cached parts used in this pass take this number, and dropUnusedParts
    // removes those with an older one at the end.
    ++_rebuildCount;
    const AstNodeList &children = _stream->document().children();
    const QString gen = QString::number(_generation);

    // A row as it should be: its key, the blocks it shows (several for an image group) and the
    // index of the first of them.
    struct Entry {
        QString key;
        std::vector<AstNodePtr> nodes;
        std::optional<ImageGroupMatch> group;
        size_t index = 0;
    };
    // Leading rows built from the same closed blocks stay as they are; only the tail is looked at
    // again (one step back with image groups: a closed title paragraph may start a group later). The
    // rows found settled by the last rebuild are checked by their blocks' addresses alone.
    size_t stable = 0;
    if (!_dirtySettings && !_dirtyObjects) {
        // In this front part row k shows exactly block k, so one index serves for _settled, the
        // rows and the blocks. Past the first image group or open block that no longer holds, and
        // _settled ends there.
        const size_t settled = std::min(_settled.size(), children.size());
        while (stable < settled) {
            if (children[stable].get() != _settled[stable]) {
                // The completed parse makes new blocks: one drawn alike keeps its row and takes the new
                // block.
                Row &r = _rows[stable];
                if (!children[stable]->closed() || !sameContent(*r.nodes[0], *children[stable]))
                    break;
                // The row must point to the new block as well, since later reads, such as
                // tableText, go through row.nodes.
                r.nodes[0] = children[stable];
                _settled[stable] = children[stable].get();
            }
            ++stable;
        }
        if (_imageGroups && stable > 0)
            --stable;
    }
    // The rows from `stable` on, as they are to be.
    std::vector<Entry> entries;
    entries.reserve(children.size() - stable);
    // A group takes several blocks at once: if one starts at block 3 and its endIndex is 6, blocks
    // 3 to 5 become one entry and the loop goes on at 6.
    for (size_t i = stable; i < children.size();) {
        if (_imageGroups) {
            if (auto group = readImageGroup(children, i)) {
                Entry e{gen + u":image-group:"_s + QString::number(i), {}, std::move(group), i};
                e.nodes.assign(children.begin() + qsizetype(i),
                               children.begin() + qsizetype(e.group->endIndex));
                i = e.group->endIndex;
                entries.push_back(std::move(e));
                continue;
            }
        }
        // While streaming, a table row still being written (or a header row waiting for its separator)
        // stays out of view rather than flashing as raw pipes.
        if (_streaming && i + 1 == children.size() && !children[i]->closed() &&
            children[i]->kind() == NodeKind::Paragraph &&
            static_cast<const ParagraphNode &>(*children[i]).text().trimmed().startsWith(u'|'))
            break;
        // In generation 2, block 4 as a paragraph has the key 2:block:4:ParagraphNode. The index
        // keeps the key the same while the block grows, and the kind changes it when the block
        // becomes something else.
        entries.push_back({gen + u":block:"_s + QString::number(i) + u':' + kindName(children[i]->kind()),
                           {children[i]},
                           std::nullopt,
                           i});
        ++i;
    }
    const size_t total = stable + entries.size();

    // Both flags are copied and then cleared, because the loops below still need to know why this
    // pass runs while the document must be ready to note new changes.
    const bool dirty = _dirtySettings;
    const bool objectsDirty = _dirtyObjects;
    if (dirty || objectsDirty) {
        // What these caches hold was made with the old styles or object data. Left in place,
        // closed children would be served from them and keep their old look.
        _parts.clear();
        _tableRows.clear();
        _paragraphs.clear();
        _light.clear();
    }
    _dirtySettings = false;
    _dirtyObjects = false;
    // Counts the leading rows that keep their place. With 6 rows, 8 wanted and the first 5 keys
    // alike, rows 0 to 4 are updated, row 5 is removed and rows 5 to 7 are inserted.
    size_t common = stable;
    while (common < total && common < _rows.size() && _rows[common].key == entries[common - stable].key)
        ++common;

    // Builds both forms of a row. The row's key must be set beforehand, since the paths of its
    // models start with it.
    auto fill = [&](Row &row, Entry &e) {
        const int objectsBefore = _objectsBuilt;
        row.nodes = e.nodes;
        row.closed.clear();
        for (const AstNodePtr &n : e.nodes)
            row.closed.push_back(n->closed());
        if (e.group) {
            QVariantList items;
            for (const MarkdownImageGroupItem &item : e.group->items)
                items << QVariantMap{{u"title"_s, item.title},
                                     {u"alt"_s, item.alt},
                                     {u"url"_s, item.url.value_or(QString())},
                                     {u"caption"_s, item.caption.value_or(QString())}};
            // An unfinished stream could still add an item to a group at its very end, so closed
            // blocks alone do not make it complete: another block must follow it, or the stream
            // must have ended.
            const bool complete = e.group->allClosed && (e.group->endIndex < children.size() || !_streaming);
            row.block = {{u"kind"_s, u"imageGroup"_s},
                         {u"key"_s, e.key},
                         {u"items"_s, items},
                         {u"complete"_s, complete},
                         {u"closed"_s, e.group->allClosed}};
        } else {
            row.block = buildTopLevel(row, *e.nodes.front(), e.index);
        }
        row.view = lightForm(row.block, row.key);
        // The counter rose if any part of this row, however deep, was drawn with chips or images;
        // such rows are the ones built again when the object source changes.
        row.hasObjects = _objectsBuilt != objectsBefore;
    };

    for (size_t j = stable; j < common; ++j) {
        Row &row = _rows[j];
        Entry &entry = entries[j - stable];
        // A settled row is left alone unless the settings changed, or the object source changed
        // and the row shows objects from it. An image group never leaves here, as what follows it
        // matters too.
        if (!dirty && rowUpToDate(row, entry.nodes) && !entry.group && !(objectsDirty && row.hasObjects))
            continue;
        if (!dirty && entry.group && rowUpToDate(row, entry.nodes)) {
            // A settled group still learns whether more blocks follow it.
            const QVariantMap before = row.block;
            fill(row, entry);
            if (row.block != before)
                emit dataChanged(index(int(j)), index(int(j)), {BlockRole});
            continue;
        }
        // A shared copy, cheap to keep. If the new block compares equal, no signal goes out and
        // the view has nothing to redo.
        const QVariantMap before = row.block;
        fill(row, entry);
        if (row.block != before)
            emit dataChanged(index(int(j)), index(int(j)), {BlockRole, KindRole, FadeRole});
    }
    // Noted before any row moves: replacing rows by as many others is a removal and an insertion,
    // but no change of count.
    const bool countChanging = _rows.size() != total;
    if (_rows.size() > common) {
        beginRemoveRows({}, int(common), int(_rows.size()) - 1);
        // The keys are needed to find the models, so this comes before the rows are cut off. It
        // also keeps a row inserted below under the same key from taking over the old one's
        // models.
        for (size_t j = common; j < _rows.size(); ++j)
            dropPartModelsOf(_rows[j].key);
        _rows.resize(common);
        endRemoveRows();
    }
    if (total > common) {
        beginInsertRows({}, int(common), int(total) - 1);
        // New rows are filled between the begin and end calls, so a view that asks for them finds
        // them complete.
        for (size_t j = common; j < total; ++j) {
            Row row;
            row.key = entries[j - stable].key;
            fill(row, entries[j - stable]);
            _rows.push_back(std::move(row));
        }
        endInsertRows();
    }
    if (countChanging)
        emit countChanged();
    // The leading rows of one closed block each, for the next rebuild to check by address.
    _settled.resize(std::min(stable, _settled.size()));
    while (_settled.size() < _rows.size()) {
        const Row &row = _rows[_settled.size()];
        if (row.nodes.size() != 1 || !row.closed[0])
            break;
        _settled.push_back(row.nodes[0].get());
    }
    dropUnusedParts();
    bool anyReveal = false;
    for (size_t j = stable; j < _rows.size(); ++j)
        anyReveal = anyReveal || _rows[j].reveal.running;
    // A clock already ticking is left alone; the new reveal is picked up by its next tick.
    if (anyReveal && !_revealing)
        startReveals();
}

// Passes the row's reveal along, so that paragraphs and headings at top level can fade in. Those
// inside quotes and lists are built with no reveal and show at once.
QVariantMap RillmarkDocument::buildTopLevel(Row &row, const AstNode &node, size_t index)
{
    Q_UNUSED(index)
    if (node.kind() == NodeKind::Paragraph || node.kind() == NodeKind::Heading)
        return buildInlineBlock(node, row.key, inlineText(node), &row.reveal);
    return buildBlock(node, row.key);
}

// Builds a paragraph, heading or standalone image. With a reveal it also works out which words are
// new since the last build; a null reveal means that the text shows in full.
QVariantMap RillmarkDocument::buildInlineBlock(const AstNode &node, const QString &key, const QString &text,
                                               Reveal *reveal)
{
    QVariantMap block{{u"key"_s, key}, {u"closed"_s, node.closed()}, {u"id"_s, node.id()}};
    if (node.kind() == NodeKind::Paragraph) {
        if (const auto image = matchStandaloneImage(QStringView(text).trimmed())) {
            block.insert(u"kind"_s, u"image"_s);
            block.insert(u"url"_s, image->url);
            block.insert(u"alt"_s, image->alt);
            // An image shows no text, so nothing counts as already seen should the paragraph go on
            // and become ordinary text.
            if (reveal)
                reveal->contentLength = 0;
            return block;
        }
        block.insert(u"kind"_s, u"paragraph"_s);
    } else {
        block.insert(u"kind"_s, u"heading"_s);
        block.insert(u"level"_s, static_cast<const HeadingNode &>(node).level());
    }
    RevealState state;
    // Fading needs a stream: a whole text set at once, or one already finished, shows in full.
    const bool animating = _animate && _streaming && reveal;
    if (reveal) {
        if (animating) {
            if (text != reveal->lastText) {
                if (text.startsWith(reveal->lastText)) {
                    // If the text grew from "Hello wor" to "Hello world again", the added "ld
                    // again" sets the duration, and what was visible before becomes the part that
                    // does not fade. lastText is Markdown while the content lengths count visible
                    // text, so the two cannot stand in for each other.
                    reveal->prevContentLength = reveal->contentLength;
                    reveal->durationMs =
                        inlineRevealDurationMs(QStringView(text).sliced(reveal->lastText.size()));
                    reveal->startedMs = _clock->nowMs();
                    reveal->running = true;
                } else {
                    // Repair rewrote the end: what showed before shows in full, no new reveal.
                    reveal->prevContentLength = reveal->contentLength;
                    reveal->running = false;
                }
            }
            // Set even if the text is the same, so a rebuild for another reason carries on a
            // running fade from where it is instead of starting it over.
            state.streaming = reveal->running;
            state.prevContentLength = reveal->prevContentLength;
            state.elapsedMs = reveal->running ? double(revealElapsed(*reveal)) : state.elapsedMs;
            state.covered = _revealCovers;
        } else {
            reveal->running = false;
            // All that shows now counts as seen; if animation is turned on later, only text added
            // after that fades.
            reveal->prevContentLength = reveal->contentLength;
        }
        reveal->lastText = text;
    }
    InlineHtmlResume *resume = nullptr;
    if (node.kind() == NodeKind::Paragraph) {
        // A paragraph's conversion state outlives a single build, so buildInlineHtml can go on
        // from an earlier point when the text has only grown. It is found by the block's id and
        // stamped as used, or it would be dropped at the end of the pass.
        BuiltParagraph &built = _paragraphs[node.id()];
        built.used = _rebuildCount;
        resume = &built.resume;
    }
    const InlineHtml html = buildInlineHtml(text, styleOf(node), state, _objects, resume);
    if (reveal)
        reveal->contentLength = html.visibleLength;
    block.insert(u"html"_s, html.html);
    block.insert(u"steady"_s, int(html.steadyLength));
    if (reveal) {
        // Cleared on each build, so that words of an earlier fade do not stay behind when no
        // covered reveal is running.
        reveal->words = {};
        if (state.covered && state.streaming) {
            reveal->words.starts = html.fadingStarts;
            reveal->words.ends = html.fadingEnds;
            reveal->words.startedMs = reveal->startedMs;
            reveal->words.durationMs = state.durationMs;
            reveal->words.staggerMs = state.staggerMs;
        }
    }
    // Under covers the rich text does not change as the words fade: all of it is steady, and the
    // view cuts its pieces before the words' cover only (FadeRole).
    if (state.covered)
        block.insert(u"steady"_s, int(html.html.size()));
    // The beginning of the rich text that later text leaves alone: a long paragraph's view cuts its
    // pieces there.
    if (resume && resume->point.position > 0 && text.startsWith(resume->text))
        block.insert(u"settled"_s, int(resume->htmlLength));
    block.insert(u"objects"_s, html.objects);
    // Callers compare this counter before and after a build to learn whether anything in it drew
    // objects.
    if (!html.objects.isEmpty())
        ++_objectsBuilt;
    return block;
}

QVariant RillmarkDocument::builtChild(const AstNodePtr &child, const QString &key) const
{
    // A closed block never changes: what was built for it stands while its container grows.
    if (child->closed()) {
        const auto found = _parts.find(child->id());
        // The id alone is not enough: the node kept with the part must be the same one, or another
        // block with that id would get this block's content.
        if (found != _parts.end() && found->second.node == child) {
            found->second.used = _rebuildCount;
            return found->second.built;
        }
    }
    const int objectsBefore = _objectsBuilt;
    QVariant built;
    if (child->kind() == NodeKind::Paragraph || child->kind() == NodeKind::Heading)
        built =
            const_cast<RillmarkDocument *>(this)->buildInlineBlock(*child, key, inlineText(*child), nullptr);
    else
        built = buildBlock(*child, key);
    // Open children may still change, so they are not kept. Nor are those with objects: a part
    // served from the cache does not raise the counter, and its row would then be taken for one
    // without objects.
    if (child->closed() && _objectsBuilt == objectsBefore)
        _parts[child->id()] = BuiltPart{child, built, _rebuildCount};
    return built;
}

// Keeps the caches to what this pass used. Parts of settled rows go too, because those rows are
// not built again while they stay settled.
void RillmarkDocument::dropUnusedParts()
{
    std::erase_if(_parts, [this](const auto &entry) { return entry.second.used != _rebuildCount; });
    std::erase_if(_tableRows, [this](const auto &entry) { return entry.second.used != _rebuildCount; });
    std::erase_if(_paragraphs, [this](const auto &entry) { return entry.second.used != _rebuildCount; });
}

// Builds any block without a reveal. Quotes and list items reach their children through
// builtChild, which calls back here, so nesting of any depth is handled and closed children come
// from the cache.
QVariantMap RillmarkDocument::buildBlock(const AstNode &node, const QString &key) const
{
    QVariantMap block{{u"key"_s, key}, {u"closed"_s, node.closed()}, {u"id"_s, node.id()}};
    const QString gen = QString::number(_generation);
    // Children are named by their id, not their place, so a child keeps its key whatever happens
    // around it.
    auto childKey = [&](const AstNode &child) -> QString {
        return gen + u':' + kindName(child.kind()) + u':' + QString::number(child.id());
    };
    auto children = [&](const AstNodeList &list) {
        QVariantList out;
        for (const AstNodePtr &child : list)
            out << builtChild(child, childKey(*child));
        return out;
    };
    switch (node.kind()) {
    case NodeKind::Paragraph:
    case NodeKind::Heading:
        return const_cast<RillmarkDocument *>(this)->buildInlineBlock(node, key, inlineText(node), nullptr);
    case NodeKind::HorizontalRule:
        block.insert(u"kind"_s, u"rule"_s);
        break;
    case NodeKind::CodeBlock: {
        const auto &code = static_cast<const CodeBlockNode &>(node);
        const QString lang = code.lang().value_or(QString()).trimmed();
        const QString content = code.content();
        block.insert(u"kind"_s, u"code"_s);
        block.insert(u"language"_s, lang);
        block.insert(u"languageLabel"_s, lang.isEmpty() ? u"Plain text"_s : lang);
        block.insert(u"code"_s, content);
        break;
    }
    case NodeKind::Blockquote:
        block.insert(u"kind"_s, u"quote"_s);
        block.insert(u"children"_s, children(static_cast<const BlockquoteNode &>(node).children()));
        break;
    case NodeKind::List: {
        const auto &list = static_cast<const ListNode &>(node);
        const int start = list.number().value_or(1);
        // Items built from the same settled nodes stand as built; the others, from the first of
        // them on, are built again: a growing list builds its new and open items only.
        BuiltRows &built = _tableRows[list.id()];
        // The start number and the ordering are part of each marker, so if one of them changes, no
        // item built earlier can stay.
        if (built.kind != NodeKind::List || built.ordered != list.ordered() || built.start != start) {
            built = BuiltRows();
            built.kind = NodeKind::List;
        }
        const ListItems &all = list.items();
        const qsizetype common = std::min(built.items.size(), all.size());
        qsizetype same = 0;
        // The first item that is new, was open when built or holds objects ends the run. With
        // items 0 to 3 closed, item 4 open and item 5 just added, `same` is 4 and two items are
        // built.
        while (same < common && built.kept[size_t(same)] && built.items[same] == all[same])
            ++same;
        // Must be called before the cells are exchanged below, as it draws on both the last build
        // and the one before it.
        QVariantList items = built.keptCells(same);
        built.kept.resize(size_t(same));
        for (qsizetype i = same; i < all.size(); ++i) {
            const auto &item = all[i];
            const int objectsBefore = _objectsBuilt;
            QString marker;
            if (item->isTask())
                marker = item->isChecked() ? u"\u2611"_s : u"\u2610"_s;
            else if (list.ordered())
                marker = QString::number(start + qsizetype(i)) + u'.';
            else
                marker = u"\u2022"_s;
            const QString itemKey = gen + u":list-item:"_s + QString::number(i);
            items << QVariantMap{
                {u"key"_s, itemKey}, {u"marker"_s, marker}, {u"children"_s, children(item->children())}};
            built.kept.push_back(item->closed() && _objectsBuilt == objectsBefore);
        }
        built.items = all;
        // The last build moves to `previous` and this one takes its place, with `same` marking
        // where they part. The block must hold this very list unchanged: settledEntries recognizes
        // it by its shared storage.
        built.previous = std::exchange(built.cells, items);
        built.changedFrom = same;
        built.start = start;
        built.ordered = list.ordered();
        built.used = _rebuildCount;
        block.insert(u"kind"_s, u"list"_s);
        block.insert(u"ordered"_s, list.ordered());
        block.insert(u"items"_s, items);
        break;
    }
    case NodeKind::Table: {
        const auto &table = static_cast<const TableNode &>(node);
        const qsizetype n = table.headers().size();
        InlineStyle cellStyle = _inline;
        QVariantList headers;
        // A cell is its rich text, or {html, objects} when chips or images are drawn in it (rare: the
        // plain form keeps a streamed table's cells as cheap as text).
        auto cell = [&](const QString &markdown) -> QVariant {
            InlineHtml html = buildInlineHtml(markdown, cellStyle, {}, _objects);
            if (html.objects.isEmpty())
                return html.html;
            ++_objectsBuilt;
            return QVariantMap{{u"html"_s, html.html}, {u"objects"_s, html.objects}};
        };
        BuiltRows &built = _tableRows[table.id()];
        if (built.kind != NodeKind::Table) {
            built = BuiltRows();
            built.kind = NodeKind::Table;
        }
        // Headers drawn with objects are stored as an empty list, which fails this test, so they
        // are built each time and the counter keeps noting their objects.
        if (built.headers.isEmpty() || built.headers != table.headers()) {
            const int objectsBefore = _objectsBuilt;
            for (const QString &h : table.headers())
                headers << cell(h);
            built.headers = _objectsBuilt == objectsBefore ? table.headers() : QStringList();
            built.headerCells = headers;
        } else {
            headers = built.headerCells;
        }
        // Rows that read as before keep the cells built for them: a growing table builds its rows
        // from the first that changed on.
        const TableRows &source = table.rows();
        const qsizetype common = std::min(built.source.size(), source.size());
        qsizetype same = 0;
        // Rows are plain strings, so they are compared by text, not by address. A last row still
        // being written differs from its earlier state and ends the run.
        while (same < common && built.kept[size_t(same)] && built.source[same] == source[same])
            ++same;
        QVariantList rows = built.keptCells(same);
        built.kept.resize(size_t(same));
        for (qsizetype r = same; r < source.size(); ++r) {
            const QStringList &line = source[r];
            const int objectsBefore = _objectsBuilt;
            QVariantList cells;
            cells.reserve(n);
            // The header decides the width: with 3 columns, a row of 2 cells gets an empty third,
            // and a row of 5 shows its first 3.
            for (qsizetype c = 0; c < n; ++c)
                cells << (c < line.size() ? cell(line[c]) : QVariant(QString()));
            rows << QVariant(cells);
            built.kept.push_back(_objectsBuilt == objectsBefore);
        }
        built.source = source;
        built.previous = std::exchange(built.cells, rows);
        built.changedFrom = same;
        built.used = _rebuildCount;
        QVariantList alignments;
        // Columns without an alignment of their own get none, so the list is as long as the header
        // row.
        for (qsizetype c = 0; c < n; ++c)
            alignments << (c < table.alignments().size() ? alignmentName(table.alignments()[c]) : u"none"_s);
        block.insert(u"kind"_s, u"table"_s);
        block.insert(u"headers"_s, headers);
        block.insert(u"rows"_s, rows);
        block.insert(u"alignments"_s, alignments);
        block.insert(u"columns"_s, int(n));
        break;
    }
    // List items are built with their list, above, and the document node is the root whose
    // children are the rows, so neither has content to give as a block.
    case NodeKind::ListItem:
    case NodeKind::Document:
        block.insert(u"kind"_s, u"empty"_s);
        break;
    }
    return block;
}

// Called on each tick of the clock. It ends the reveals whose time is up, redraws those without
// covers and stops the clock once none is left.
void RillmarkDocument::tickReveals()
{
    bool any = false;
    for (size_t j = 0; j < _rows.size(); ++j) {
        Row &row = _rows[j];
        if (!row.reveal.running)
            continue;
        // Turning animation off or ending the stream cuts a fade short, even in a settled row that
        // the rebuild passed over.
        if (!_animate || !_streaming || revealElapsed(row.reveal) >= row.reveal.durationMs)
            row.reveal.running = false;
        any = any || row.reveal.running;
        // A cover fades the words: the rich text stays as it is, and the words leave the block once
        // they show in full.
        if (_revealCovers) {
            // While the fade runs nothing is sent, since the word ranges and times given under
            // FadeRole stay the same. Only its end changes the row.
            if (!row.reveal.running) {
                row.reveal.words = {};
                emit dataChanged(index(int(j)), index(int(j)), {FadeRole});
            }
            continue;
        }
        // Without covers the fade is part of the rich text itself, so it is made again on every
        // tick; the last pass, with the reveal no longer running, leaves the plain final text.
        const AstNode &node = *row.nodes.front();
        RevealState state;
        state.streaming = row.reveal.running;
        state.prevContentLength = row.reveal.prevContentLength;
        state.elapsedMs = row.reveal.running ? double(revealElapsed(row.reveal)) : state.elapsedMs;
        InlineHtmlResume *resume = nullptr;
        if (node.kind() == NodeKind::Paragraph) {
            // Looked up without creating an entry: the state of a paragraph in a settled row may
            // already have been dropped, and the text is then converted from its start.
            const auto built = _paragraphs.find(node.id());
            resume = built != _paragraphs.end() ? &built->second.resume : nullptr;
        }
        const InlineHtml html = buildInlineHtml(inlineText(node), styleOf(node), state, _objects, resume);
        row.block.insert(u"html"_s, html.html);
        row.block.insert(u"steady"_s, int(html.steadyLength));
        // The inserts above detach the block from the copy kept in _light, so lightForm sees a new
        // build and passes the new text to the same text source.
        row.view = lightForm(row.block, row.key);
        emit dataChanged(index(int(j)), index(int(j)), {BlockRole});
    }
    // Moved on after the rows are updated, so whoever reacts to the new time finds rows that
    // already match it.
    _revealTime = _clock->nowMs();
    emit revealTimeChanged();
    if (!any)
        stopReveals();
}

// Returns the first `same` entries of the last build, reusing the storage of the build before it
// so that a long list is not copied for each chunk. `previous` is empty afterwards, and the caller
// fills it again.
QVariantList RillmarkDocument::BuiltRows::keptCells(qsizetype same)
{
    same = std::clamp<qsizetype>(same, 0, cells.size());
    QVariantList out = std::move(previous);
    previous = {};
    if (!out.isDetached()) {
        // Still read elsewhere (a view's or a caller's copy of an earlier build): a copy of its own.
        out = cells.first(same);
        return out;
    }
    // Entries before `changedFrom` are already the last build's; later ones are taken from it, read
    // without detaching it from the rows and views that share it.
    const qsizetype alike = std::min({changedFrom, out.size(), same});
    out.resize(std::min(out.size(), same));
    for (qsizetype i = alike; i < out.size(); ++i)
        out[i] = cells.at(i);
    for (qsizetype i = out.size(); i < same; ++i)
        out.append(cells.at(i));
    return out;
}

// Removes the models and light forms of one row, which are those filed under its key or under a
// path inside it.
void RillmarkDocument::dropPartModelsOf(const QString &key)
{
    // A row made again with the same key starts from fresh models, not from the forms that hold these.
    const QString inside = key + u'/';
    for (auto it = _partModels.begin(); it != _partModels.end();) {
        if (it.key().startsWith(inside)) {
            it.value()->deleteLater();
            it = _partModels.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _light.begin(); it != _light.end();) {
        if (it.key() == key || it.key().startsWith(inside))
            it = _light.erase(it);
        else
            ++it;
    }
}

// Finds or makes the model for a path. The same path gives the same object from build to build, so
// a view keeps its model while the entries change. Models and text sources share one map, and the
// cast relies on the end of the path: rows, items and children are models, html and code are text
// sources.
BlockItemsModel *RillmarkDocument::partModel(const QString &path)
{
    QObject *&model = _partModels[path];
    if (!model)
        model = new BlockItemsModel(this);
    return static_cast<BlockItemsModel *>(model);
}

BlockTextSource *RillmarkDocument::textSource(const QString &path)
{
    QObject *&source = _partModels[path];
    if (!source)
        source = new BlockTextSource(this);
    return static_cast<BlockTextSource *>(source);
}

namespace {

// True if both hold the same storage, which takes constant time however large the block. Equal
// maps built separately count as different, which costs extra work but never shows old content.
bool sameBuild(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != QMetaType::QVariantMap || b.typeId() != QMetaType::QVariantMap)
        return false;
    return static_cast<const QVariantMap *>(a.constData())
        ->isSharedWith(*static_cast<const QVariantMap *>(b.constData()));
}

} // namespace

// Gives the children as a model under the parent's path. Each child's path ends in its id, so a
// child that stays keeps its light form, even though the list is handed over whole.
QVariant RillmarkDocument::lightChildren(const QVariantList &children, const QString &path)
{
    QVariantList light;
    light.reserve(children.size());
    for (const QVariant &child : children)
        light << lightForm(child, path + u'/' + child.toMap().value(u"id"_s).toString());
    BlockItemsModel *model = partModel(path + u"/children"_s);
    model->setItems(light);
    return QVariant::fromValue<QObject *>(model);
}

// How many leading entries surely stand as the view last got them. 0 claims nothing, and the
// caller then compares or gives the entries again.
qsizetype RillmarkDocument::settledEntries(const QVariantMap &full, const QString &listKey,
                                           const QVariant &shown) const
{
    const auto built = _tableRows.find(full.value(u"id"_s).toInt());
    if (built == _tableRows.end() || shown.typeId() != QMetaType::QVariantMap)
        return 0;
    const QVariantList now = full.value(listKey).toList();
    const QVariantList before = static_cast<const QVariantMap *>(shown.constData())->value(listKey).toList();
    // `changedFrom` speaks of the last two builds only. It applies if the new list is the last
    // build and the list shown is the one right before it; if the view missed a build in between,
    // it would say too little changed.
    if (!now.isSharedWith(built->second.cells) || !before.isSharedWith(built->second.previous))
        return 0;
    return built->second.changedFrom;
}

// Makes the form given to the view: growing texts and lists move out of the map into objects kept
// under `path`, and the rest stays. Values that are not maps pass through, and a block from the
// same build gets the form it had.
QVariant RillmarkDocument::lightForm(const QVariant &full, const QString &path)
{
    if (full.typeId() != QMetaType::QVariantMap)
        return full;
    const auto found = _light.find(path);
    if (found != _light.end() && sameBuild(found->full, full))
        return found->light;
    const QVariant shown = found != _light.end() ? found->full : QVariant();
    QVariantMap out = full.toMap();
    const QString kind = out.value(u"kind"_s).toString();
    // A list's items as they were given last time, by place: items built as before keep their form.
    QList<Light> items;
    if (kind == u"table") {
        BlockItemsModel *rows = partModel(path + u"/rows"_s);
        // Table cells are already plain values, so the rows go in as built, with the count of
        // those the model can leave alone.
        rows->setItems(out.value(u"rows"_s).toList(), settledEntries(out, u"rows"_s, shown));
        out.insert(u"rows"_s, QVariant::fromValue<QObject *>(rows));
    } else if (kind == u"paragraph" || kind == u"heading") {
        // The rich text and a code block's code as sources that the block's view reads in C++: the
        // script engine is not handed a copy of a growing block's text with every chunk.
        BlockTextSource *html = textSource(path + u"/html"_s);
        // take() also removes the text from the map, so the view's copy of the block stays small
        // however long the text gets.
        html->setText(out.take(u"html"_s).toString());
        out.insert(u"htmlSource"_s, QVariant::fromValue<QObject *>(html));
    } else if (kind == u"code") {
        BlockTextSource *code = textSource(path + u"/code"_s);
        code->setText(out.take(u"code"_s).toString());
        out.insert(u"codeSource"_s, QVariant::fromValue<QObject *>(code));
    } else if (kind == u"quote") {
        out.insert(u"children"_s, lightChildren(out.value(u"children"_s).toList(), path));
    } else if (kind == u"list") {
        const QVariantList built = out.value(u"items"_s).toList();
        BlockItemsModel *model = partModel(path + u"/items"_s);
        // Moved out here because the nested lightForm calls below insert into _light, after which
        // `found` can no longer be relied on.
        if (found != _light.end())
            items = std::move(found->items);
        // The model holds the items given last time, shown or waiting for a frame (unless it was made
        // anew just now): those before the first item built again stand, the rest is given again.
        const qsizetype given = model->count() + model->waitingEntries().size();
        // Starts from the count known without comparing and goes on item by item. With 5 items
        // given, 6 built and 4 known to stand, item 4 is compared; if it is the same build, only
        // item 5 is given again.
        qsizetype unchanged = std::min({settledEntries(out, u"items"_s, shown), items.size(), given});
        while (unchanged < std::min({items.size(), built.size(), given}) &&
               sameBuild(items[unchanged].full, built[unchanged]))
            ++unchanged;
        items.resize(unchanged);
        QVariantList tail;
        tail.reserve(built.size() - unchanged);
        for (qsizetype i = unchanged; i < built.size(); ++i) {
            const QString itemPath = path + u"/item/"_s + QString::number(i);
            QVariantMap entry = built[i].toMap();
            const QVariantList children = entry.value(u"children"_s).toList();
            // An item that is one paragraph, the usual one, hands its view that paragraph itself: no
            // model of its blocks and no view per block to make for it.
            if (children.size() == 1 && children[0].typeId() == QMetaType::QVariantMap &&
                static_cast<const QVariantMap *>(children[0].constData())->value(u"kind"_s) ==
                    u"paragraph"_s) {
                entry.remove(u"children"_s);
                entry.insert(u"kind"_s, u"text"_s);
                // The paragraph's text source stands in the item itself, beside the paragraph.
                QVariantMap text =
                    lightForm(children[0], itemPath + u'/' + children[0].toMap().value(u"id"_s).toString())
                        .toMap();
                entry.insert(u"textSource"_s, text.take(u"htmlSource"_s));
                entry.insert(u"text"_s, text);
            } else {
                entry.insert(u"kind"_s, u"blocks"_s);
                entry.insert(u"children"_s, lightChildren(children, itemPath));
            }
            tail << QVariant(entry);
            // Keeping the built item beside its form is what lets the next pass compare by
            // storage: while it is held here, that storage cannot be reused for another item.
            items << Light{built[i], QVariant(entry), {}};
        }
        // Replaces everything from `unchanged` on, so the views of earlier items are not touched.
        model->setTail(unchanged, tail);
        out.insert(u"items"_s, QVariant::fromValue<QObject *>(model));
    }
    QVariant light(out);
    _light.insert(path, Light{full, light, std::move(items)});
    return light;
}

// The text of a top-level table, read from its node and not from the drawn cells. Anything but csv
// or tsv gives Markdown; a row that is out of range, a group or not a table gives an empty string.
QString RillmarkDocument::tableText(int row, const QString &format) const
{
    if (row < 0 || row >= int(_rows.size()) || _rows[size_t(row)].nodes.size() != 1)
        return {};
    const AstNode &node = *_rows[size_t(row)].nodes.front();
    if (node.kind() != NodeKind::Table)
        return {};
    const auto &table = static_cast<const TableNode &>(node);
    if (format == u"csv")
        return tableDataToCSV(table);
    if (format == u"tsv")
        return tableDataToTSV(table);
    return tableDataToMarkdown(table);
}

namespace {

// Searches depth first through quotes and list items, the containers a table can stand in. The
// pointer belongs to the parser's tree and is good only as long as that tree keeps the block.
const TableNode *findTable(const AstNodeList &blocks, int id)
{
    for (const AstNodePtr &block : blocks) {
        if (block->kind() == NodeKind::Table && block->id() == id)
            return static_cast<const TableNode *>(block.get());
        if (block->kind() == NodeKind::Blockquote) {
            if (const TableNode *t = findTable(static_cast<const BlockquoteNode &>(*block).children(), id))
                return t;
        } else if (block->kind() == NodeKind::List) {
            for (const auto &item : static_cast<const ListNode &>(*block).items())
                if (const TableNode *t = findTable(item->children(), id))
                    return t;
        }
    }
    return nullptr;
}

} // namespace

// Takes a block id, not a row, and so also reaches tables inside quotes and lists. It searches the
// parser's current blocks, which may be ahead of the rows while a rebuild is waiting.
QString RillmarkDocument::tableTextOf(int id, const QString &format) const
{
    const TableNode *table = findTable(_stream->document().children(), id);
    if (!table)
        return {};
    if (format == u"csv")
        return tableDataToCSV(*table);
    if (format == u"tsv")
        return tableDataToTSV(*table);
    return tableDataToMarkdown(*table);
}

// Does nothing if there is no clipboard to write to.
void RillmarkDocument::copyToClipboard(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace rillmark
