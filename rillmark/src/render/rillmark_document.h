#pragma once

#include "parser/incremental_stream.h"
#include "render/block_items_model.h"
#include "render/block_text_source.h"
#include "render/inline_html.h"
#include "render/inline_object_source.h"
#include "render/reveal_clock.h"
#include "render/reveal_words.h"
#include "render/syntax_theme.h"

#include <QAbstractListModel>
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rillmark {

// The rendered blocks of one streamed or whole Markdown text, one row per top-level block (or image
// group). The text goes through the engine's incremental path; a closed block keeps its row, key and
// built data, so a chunk costs work for the open tail only. Rows change by insert, remove and
// dataChanged, never by reset. The generation is part of every key; restart() begins a new one.
class RillmarkDocument : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged FINAL)
    Q_PROPERTY(bool streaming READ streaming NOTIFY streamingChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
    Q_PROPERTY(
        bool repairUnfinished READ repairUnfinished WRITE setRepairUnfinished NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool animate READ animate WRITE setAnimate NOTIFY settingsChanged FINAL)
    // New words are drawn in full and faded by a cover the view lays over them (the row's fade),
    // instead of each tick colouring them in the rich text: a tick lays out no text.
    Q_PROPERTY(bool revealCovers READ revealCovers WRITE setRevealCovers NOTIFY settingsChanged FINAL)
    // The reveal clock's time at its last tick, in milliseconds.
    Q_PROPERTY(double revealTime READ revealTimeValue NOTIFY revealTimeChanged FINAL)
    Q_PROPERTY(bool imageGroups READ imageGroups WRITE setImageGroups NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool imagesAsLinks READ imagesAsLinks WRITE setImagesAsLinks NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY settingsChanged FINAL)
    // The colour a heading's new words fade in from (none: the text colour).
    Q_PROPERTY(QColor headingColor READ headingColor WRITE setHeadingColor NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QColor codeSpanBackground READ codeSpanBackground WRITE setCodeSpanBackground NOTIFY
                   settingsChanged FINAL)
    Q_PROPERTY(QColor mutedColor READ mutedColor WRITE setMutedColor NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QColor codeBackground READ codeBackground WRITE setCodeBackground NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QColor codeColor READ codeColor WRITE setCodeColor NOTIFY settingsChanged FINAL)
    // The owner's chips and inline images; none keeps plain links and image links.
    Q_PROPERTY(rillmark::InlineObjectSource *inlineObjects READ inlineObjects WRITE setInlineObjects NOTIFY
                   settingsChanged FINAL)

public:
    // FadeRole: a paragraph's or heading's words still fading in under covers (RevealWords).
    enum Role { BlockRole = Qt::UserRole + 1, KeyRole, KindRole, FadeRole };

    explicit RillmarkDocument(QObject *parent = nullptr);
    // With the clock the reveal runs on, for this document alone (kept by the caller, outliving it).
    explicit RillmarkDocument(RevealClock *clock, QObject *parent = nullptr);
    ~RillmarkDocument() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new generation: the text, the tree and every row are dropped; streaming again.
    Q_INVOKABLE void restart();
    Q_INVOKABLE void append(const QString &chunk);
    // Ends the input: the tree becomes the completed parse of the unrepaired text.
    Q_INVOKABLE void finish();
    // A whole text: restart, consume it as one chunk, finish.
    Q_INVOKABLE void setText(const QString &text);
    // The table of the block at row as "md", "csv" or "tsv" text; put on the clipboard when asked.
    Q_INVOKABLE QString tableText(int row, const QString &format) const;
    // The same for the table with this block id, wherever it stands (in a quote or a list too).
    Q_INVOKABLE QString tableTextOf(int id, const QString &format) const;
    Q_INVOKABLE void copyToClipboard(const QString &text) const;
    // About the height the view of the block at row will measure at this width and body font.
    Q_INVOKABLE qreal estimatedHeight(int row, qreal width, qreal fontPixelSize, qreal lineHeight) const;
    // True for the first view to ask once the program has switched the warm-up on: that view makes
    // one block of every kind off screen, so the first real ones find their views and fonts loaded.
    Q_INVOKABLE bool takeWarmUp() const;
    static void setWarmUpOnFirstView(bool on);

    // What a document holds of its text: the text, its parse and its built rows. The same answer
    // shown in another place takes them over instead of parsing and building them again.
    struct Content;
    struct ContentDeleter {
        void operator()(Content *content) const;
    };
    using ContentPtr = std::unique_ptr<Content, ContentDeleter>;
    // Leaves this document empty, in a new generation, and gives what it held.
    ContentPtr takeContent();
    // An empty document takes the content over, as it stood (streaming or finished); rows built
    // with other settings or inline objects are built again, nothing is parsed again. False (the
    // content is dropped) when this document already holds text.
    bool adoptContent(ContentPtr content);
    static const QString &textOf(const Content &content);

    const QString &text() const { return _text; }
    int generation() const { return _generation; }
    bool streaming() const { return _streaming; }
    int count() const { return int(_rows.size()); }
    RevealWords fadeAt(int row) const
    {
        return row >= 0 && row < int(_rows.size()) ? _rows[size_t(row)].reveal.words : RevealWords{};
    }
    // Rebuilds that ran (one per coalesced burst of chunks), for tests and measurements.
    int rebuildCount() const { return _rebuildCount; }
    // Applies pending chunks now instead of on the next event-loop turn.
    void flush();
    QVariantMap blockAt(int row) const;

    bool repairUnfinished() const { return _repair; }
    void setRepairUnfinished(bool on);
    bool animate() const { return _animate; }
    void setAnimate(bool on);
    bool revealCovers() const { return _revealCovers; }
    void setRevealCovers(bool on);
    qint64 revealTime() const { return _revealTime; }
    double revealTimeValue() const { return double(_revealTime); }
    bool imageGroups() const { return _imageGroups; }
    void setImageGroups(bool on);
    bool imagesAsLinks() const { return _inline.imagesAsLinks; }
    void setImagesAsLinks(bool on);
    QColor textColor() const { return _inline.textColor; }
    void setTextColor(const QColor &c);
    QColor linkColor() const { return _inline.linkColor; }
    QColor headingColor() const { return _headingColor; }
    void setHeadingColor(const QColor &c);
    void setLinkColor(const QColor &c);
    QColor codeSpanBackground() const { return _inline.codeBackground; }
    void setCodeSpanBackground(const QColor &c);
    QColor mutedColor() const { return _inline.mutedColor; }
    void setMutedColor(const QColor &c);
    QColor codeBackground() const { return _syntax.effectiveBackground(QColor(0x28, 0x2C, 0x34)); }
    void setCodeBackground(const QColor &c);
    QColor codeColor() const { return _syntax.effectiveDefaultColor(QColor(0xAB, 0xB2, 0xBF)); }
    void setCodeColor(const QColor &c);
    void setSyntaxTheme(const SyntaxTheme &theme);
    const SyntaxTheme &syntaxTheme() const { return _syntax; }
    InlineObjectSource *inlineObjects() const { return _objects; }
    void setInlineObjects(InlineObjectSource *objects);

signals:
    void generationChanged();
    void streamingChanged();
    void countChanged();
    void settingsChanged();
    void revealTimeChanged();

private:
    struct Reveal {
        int contentLength = 0;
        int prevContentLength = 0;
        int durationMs = 1;
        qint64 startedMs = 0;
        RevealWords words; // under covers
        QString lastText;
        bool running = false;
    };
    struct Row {
        QString key;
        std::vector<AstNodePtr> nodes; // the blocks the row was built from (identity and closed flags)
        std::vector<bool> closed;
        QVariantMap block;
        QVariant view; // the block as its view takes it (lightForm)
        Reveal reveal;
        bool hasObjects = false; // its rich text holds chips or inline images
    };

    void scheduleRebuild();
    void rebuild();
    void settingsTouched();
    void objectsTouched();
    QVariantMap buildTopLevel(Row &row, const AstNode &node, size_t index);
    QVariantMap buildBlock(const AstNode &node, const QString &key) const;
    QVariantMap buildInlineBlock(const AstNode &node, const QString &key, const QString &text,
                                 Reveal *reveal);
    bool rowUpToDate(const Row &row, const std::vector<AstNodePtr> &nodes) const;
    void tickReveals();
    void startReveals();
    void stopReveals();
    qint64 revealElapsed(const Reveal &reveal) const;
    // The inline style of a block: a heading's words fade in its own colour.
    const InlineStyle &styleOf(const AstNode &node) const;

    std::unique_ptr<IncrementalStream> _stream;
    QString _text;
    int _generation = 1;
    bool _streaming = true;
    bool _rebuildPending = false;
    bool _dirtySettings = false;
    bool _dirtyObjects = false;
    mutable int _objectsBuilt = 0;
    int _rebuildCount = 0;
    bool _repair = true;
    bool _animate = false;
    bool _revealCovers = false;
    qint64 _revealTime = 0;
    bool _revealing = false;
    bool _imageGroups = false;
    InlineStyle _inline;
    QColor _headingColor;
    InlineStyle _headingInline; // _inline with the heading colour, kept with the settings
    SyntaxTheme _syntax = SyntaxTheme::atomOneDark();
    QPointer<InlineObjectSource> _objects;
    std::vector<Row> _rows;
    // The blocks of the leading rows built from one closed block each, as the last rebuild left them.
    std::vector<const AstNode *> _settled;
    // What an open block's rebuild takes over from the last one: closed child blocks by node id, the
    // rows of tables and the items of lists by the table's or list's id. Entries not used by a rebuild
    // are dropped after it; parts with inline objects are never kept (their pictures may change).
    struct BuiltPart {
        AstNodePtr node;
        QVariant built;
        int used = 0;
    };
    // A table's rows or a list's items as built last, with the place from which the last build made
    // them again: the views take that place to look at the changed tail only.
    struct BuiltRows {
        TableRows source;    // a table's rows
        ListItems items;     // a list's items
        QStringList headers; // a table's header cells
        QVariantList headerCells;
        QVariantList cells;        // the built rows or items
        QVariantList previous;     // those of the build before
        std::vector<bool> kept;    // built from settled text without inline objects
        qsizetype changedFrom = 0; // cells before this are previous's
        int start = 1;             // a list's first number
        bool ordered = false;
        int used = 0;
        NodeKind kind = NodeKind::Document; // what the entry was built for

        // The first `same` cells in a list that the next build appends to: the list of the build
        // before, once nothing else holds it, is brought up to date in its changed entries only, so a
        // growing list or table copies its changed tail, not every entry.
        QVariantList keptCells(qsizetype same);
    };
    // The entries of a table's rows or a list's items that stand as the last build gave them, when
    // the view was given that build: the rest is the changed tail.
    qsizetype settledEntries(const QVariantMap &full, const QString &listKey, const QVariant &shown) const;
    QVariant builtChild(const AstNodePtr &child, const QString &key) const;
    void dropUnusedParts();
    mutable std::unordered_map<int, BuiltPart> _parts;
    mutable std::unordered_map<int, BuiltRows> _tableRows;
    // A paragraph's rich text up to its last settled line, by node id: a growing paragraph (a long
    // quote's, say) builds only its new lines.
    struct BuiltParagraph {
        InlineHtmlResume resume;
        int used = 0;
    };
    std::unordered_map<int, BuiltParagraph> _paragraphs;
    // What a row's view is given: the block with its long lists (a table's rows, a list's items, the
    // children of a quote or an item) as list models of their entries, one model per place in the
    // tree, so that a growing block hands the view its new and changed entries only, not the whole
    // block as one script value. Entries built as before (shared with the last build) keep their form.
    QVariant lightForm(const QVariant &full, const QString &path);
    QVariant lightChildren(const QVariantList &children, const QString &path);
    BlockItemsModel *partModel(const QString &path);
    // The source of a block's growing text at a place in the tree (its rich text or code).
    BlockTextSource *textSource(const QString &path);
    // Frees the list models of a row that goes (their views go with it).
    void dropPartModelsOf(const QString &key);
    struct Light {
        QVariant full;
        QVariant light;
        QList<Light> items; // a list's items, by place
    };
    QHash<QString, Light> _light;
    QHash<QString, QObject *> _partModels; // list models and text sources, by place
    QTimer _rebuildTimer;
    std::unique_ptr<RevealClock> _ownClock;
    RevealClock *_clock = nullptr;
};

} // namespace rillmark
