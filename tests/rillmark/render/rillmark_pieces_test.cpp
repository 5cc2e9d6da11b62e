// Blocks that grow for a whole answer: their views make only their new parts, and a long paragraph
// cut into pieces draws and copies as one text.
#include "qml_test.h"
#include "render/block_column.h"
#include "render/rillmark_document.h"
#include "render/text_pieces_model.h"
#include "render/text_selection.h"
#include "wait.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTextDocument>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The view, and beside it one Text laid out as the quote's paragraph would be without pieces.
const QByteArray kPiecesView = R"(
import QtQuick
import Rillmark
Rectangle {
    width: 1540; height: 1000
    color: "#16181C"
    property alias view: view
    property alias reference: reference
    Rillmark {
        id: view
        objectName: "view"
        x: 20; y: 20
        width: 720
        selectable: true
        useMarkdown: false
        textPieceLength: 700
    }
    Text {
        id: reference
        objectName: "reference"
        x: 800 + 15; y: 20
        width: 720 - 15
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        color: view.textColor
        linkColor: view.linkColor
        font.family: view.fontFamily
        font.pixelSize: view.fontPixelSize
        font.letterSpacing: view.letterSpacing
        lineHeight: view.bodyLineFactor
    }
}
)";

class RillmarkPieces : public osvara::test::QmlTest {
protected:
    rillmark::RillmarkDocument *document()
    {
        return qvariant_cast<rillmark::RillmarkDocument *>(find<QQuickItem>(u"view"_s)->property("document"));
    }

    // Feeds [from, to) of the text in 20-character chunks, each chunk its own rebuild and frame.
    void stream(const QString &text, qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to; i += 20) {
            document()->append(text.mid(i, std::min<qsizetype>(20, to - i)));
            document()->flush();
            QCoreApplication::processEvents();
        }
        // A table's or list's new parts are shown a few per frame: wait until every one is shown.
        ASSERT_TRUE(osvara::test::waitFor([this] {
            for (const QString &name : {u"tableBlock"_s, u"listBlock"_s})
                for (QQuickItem *block : all(name)) {
                    QObject *model = qvariant_cast<QObject *>(
                        block->property(name == u"tableBlock"_s ? "rowsModel" : "itemsModel"));
                    if (model && model->property("waitsForFrame").toBool())
                        return false;
                }
            return true;
        }));
    }

    // The pieces stacked draw what the paragraph's rich text draws as one Text, `indent` in from the
    // view's left edge.
    void expectDrawnAsOneText(const QString &html, qreal indent)
    {
        auto *reference = find<QQuickItem>(u"reference"_s);
        ASSERT_NE(reference, nullptr);
        reference->setX(800 + indent);
        reference->setWidth(720 - indent);
        reference->setProperty("text", html);
        QCoreApplication::processEvents();
        qreal height = 0;
        for (QQuickItem *piece : all(u"blockText"_s))
            height += piece->height();
        ASSERT_LT(reference->height(), 1000 - 40) << "the reference does not fit the window";
        EXPECT_NEAR(height, reference->height(), 0.5);
        const QImage picture = window().grabWindow();

        ASSERT_FALSE(picture.isNull());
        const qreal dpr = picture.devicePixelRatio();
        // Two rows below the text, so that a box rounded down a row on the last line is compared too.
        const QRect pieces =
            QRectF((20 + indent) * dpr, 20 * dpr, (720 - indent) * dpr, (reference->height() + 2) * dpr)
                .toAlignedRect();
        const QImage left = picture.copy(pieces);
        const QImage right = picture.copy(pieces.translated(int(780 * dpr), 0));
        // Each piece stands at a fractional offset and rounds its boxes and underlines on its own, so a
        // pixel may move by one row; anything drawn elsewhere (another line break, another line pitch)
        // moves whole words.
        int differing = 0;
        for (int y = 0; y < left.height(); ++y)
            for (int x = 0; x < left.width(); ++x) {
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    near =
                        y + dy >= 0 && y + dy < right.height() && left.pixel(x, y) == right.pixel(x, y + dy);
                differing += !near;
            }
        EXPECT_EQ(differing, 0) << "of " << left.width() * left.height() << " pixels";
    }

    // What the items of that name show, by item.
    std::vector<std::pair<QPointer<QQuickItem>, QString>> shown(const QString &name)
    {
        std::vector<std::pair<QPointer<QQuickItem>, QString>> out;
        for (QQuickItem *item : all(name))
            out.emplace_back(item, item->property("text").toString());
        return out;
    }

    // Streams the second half of `text` and finishes it: every piece shown before but the one still
    // growing keeps its item and its text.
    void finishAndExpectSettledPiecesKept(const QString &text,
                                          const std::vector<std::pair<QPointer<QQuickItem>, QString>> &before)
    {
        stream(text, text.size() / 2, text.size());
        document()->finish();
        document()->flush();
        QCoreApplication::processEvents();
        const auto after = shown(u"blockText"_s);
        EXPECT_GT(after.size(), before.size());
        for (size_t k = 0; k + 1 < before.size(); ++k) {
            ASSERT_TRUE(before[k].first) << "piece " << k << " was made again";
            EXPECT_EQ(after[k].first.data(), before[k].first.data()) << "piece " << k;
            EXPECT_EQ(after[k].second, before[k].second) << "piece " << k;
        }
    }
};

QString longQuote(int lines, QString *plain)
{
    QString out;
    for (int line = 1; line <= lines; ++line) {
        const QString n = QString::number(line);
        out += u"> line "_s + n +
               u" of the quote, with *emphasis* and `code` and a [link](https://example.com/"_s + n +
               u") in it\n"_s;
        if (plain)
            *plain += (line > 1 ? u" "_s : QString()) + u"line "_s + n +
                      u" of the quote, with emphasis and code and a link in it"_s;
    }
    return out;
}

TEST_F(RillmarkPieces, ALongQuoteStreamsInPiecesThatKeepTheirItemsAndDrawAndCopyAsOneText)
{
    ASSERT_NE(load(kPiecesView, {}, {1540, 1000}), nullptr);
    QString plain;
    const QString quote = longQuote(36, &plain);
    stream(quote, 0, quote.size() / 2);
    const auto before = shown(u"blockText"_s);
    ASSERT_GE(before.size(), 3u) << "the half-streamed paragraph is not cut into pieces";

    finishAndExpectSettledPiecesKept(quote, before);

    const QVariantList children = document()->blockAt(0).value(u"children"_s).toList();
    ASSERT_EQ(children.size(), 1);
    expectDrawnAsOneText(children[0].toMap().value(u"html"_s).toString(), 15);

    auto *selection =
        qvariant_cast<rillmark::TextSelection *>(find<QQuickItem>(u"view"_s)->property("selection"));
    ASSERT_NE(selection, nullptr);
    selection->selectAll();
    EXPECT_EQ(selection->selectedText(), plain);
}

// A paragraph written on one line settles only when it closes: it is cut where the last two texts
// began alike, before the words still fading in, so a chunk or a reveal's tick sets only its last
// piece's text.
QString longLine(int sentences, QString *plain)
{
    QString out;
    for (int n = 1; n <= sentences; ++n) {
        const QString k = QString::number(n);
        out += (n > 1 ? u" "_s : QString()) + u"Sentence "_s + k +
               u" says **something** with `code` and a [link](https://example.com/"_s + k + u") in it."_s;
        if (plain)
            *plain += (n > 1 ? u" "_s : QString()) + u"Sentence "_s + k +
                      u" says something with code and a link in it."_s;
    }
    return out;
}

class RillmarkOpenParagraph : public RillmarkPieces, public ::testing::WithParamInterface<bool> {};

TEST_P(RillmarkOpenParagraph, StreamsInPiecesThatKeepTheirItemsAndDrawAndCopyAsOneText)
{
    ASSERT_NE(load(kPiecesView, {}, {1540, 1000}), nullptr);
    document()->setAnimate(GetParam());
    QString plain;
    const QString paragraph = longLine(60, &plain);
    stream(paragraph, 0, paragraph.size() / 2);
    const auto before = shown(u"blockText"_s);
    ASSERT_GE(before.size(), 3u) << "the half-streamed paragraph is not cut into pieces";
    // The settled pieces' texts are not set again, not even to the same text.
    std::vector<std::unique_ptr<QSignalSpy>> settledTexts;
    for (size_t k = 0; k + 1 < before.size(); ++k)
        settledTexts.push_back(
            std::make_unique<QSignalSpy>(before[k].first.data(), SIGNAL(textChanged(QString))));

    finishAndExpectSettledPiecesKept(paragraph, before);
    for (size_t k = 0; k < settledTexts.size(); ++k)
        EXPECT_EQ(settledTexts[k]->count(), 0) << "piece " << k << " was given its text again";

    expectDrawnAsOneText(document()->blockAt(0).value(u"html"_s).toString(), 0);
    auto *selection =
        qvariant_cast<rillmark::TextSelection *>(find<QQuickItem>(u"view"_s)->property("selection"));
    ASSERT_NE(selection, nullptr);
    selection->selectAll();
    EXPECT_EQ(selection->selectedText(), plain);
}

INSTANTIATE_TEST_SUITE_P(Reveal, RillmarkOpenParagraph, ::testing::Values(false, true),
                         [](const auto &param) { return param.param ? "Revealed" : "Shown"; });

// A growing paragraph's text is laid out at the width it is drawn with only: a rich Text whose
// implicit size is asked for lays its whole text out once more without a width limit whenever the
// text changes, which the layout reports as a document wider than the piece.
TEST_P(RillmarkOpenParagraph, AGrowingPieceIsLaidOutOnlyAtItsWidth)
{
    ASSERT_NE(load(kPiecesView, {}, {1540, 1000}), nullptr);
    document()->setAnimate(GetParam());
    const QString paragraph = longLine(8, nullptr);
    stream(paragraph, 0, 200);
    int layouts = 0;
    QStringList wider;
    for (qsizetype i = 200; i < paragraph.size(); i += 20) {
        const QList<QQuickItem *> pieces = all(u"blockText"_s);
        ASSERT_FALSE(pieces.isEmpty());
        QQuickItem *last = pieces.last();
        auto *doc = last->findChild<QTextDocument *>();
        ASSERT_NE(doc, nullptr) << "the piece holds no rich text";
        const qreal width = last->width();
        QMetaObject::Connection sized =
            QObject::connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, doc,
                             [&layouts, &wider, width](const QSizeF &size) {
                                 ++layouts;
                                 if (size.width() > width + 1)
                                     wider << QString::number(size.width());
                             });
        stream(paragraph, i, std::min<qsizetype>(i + 20, paragraph.size()));
        QObject::disconnect(sized);
    }
    EXPECT_GT(layouts, 0) << "no layout seen";
    EXPECT_TRUE(wider.isEmpty()) << "laid out wider than the piece: " << wider.join(u", "_s).toStdString();
}

// A growing table's cells are laid out at their columns' width only: a rich Text whose implicit
// size is asked for lays its whole text out once more without a width limit whenever the text
// changes, which the layout reports as a document wider than the cell.
TEST_P(RillmarkOpenParagraph, AGrowingTable_sCellsAreLaidOutOnlyAtTheirWidth)
{
    ASSERT_NE(load(kPiecesView, {}, {1540, 1000}), nullptr);
    document()->setAnimate(GetParam());
    QString table = u"| Step | Value | Notes on what was measured |\n|:--|--:|:-:|\n"_s;
    for (int row = 1; row <= 3; ++row)
        table += u"| step "_s + QString::number(row) + u" | "_s + QString::number(row * 37) + u" | "_s +
                 longLine(2, nullptr) + u" |\n"_s;
    const qsizetype head = table.indexOf(u'\n', table.indexOf(u'\n') + 1) + 1;
    stream(table, 0, head + 20);
    int layouts = 0;
    QStringList wider;
    for (qsizetype i = head + 20; i < table.size(); i += 20) {
        QList<QQuickItem *> cells = all(u"tableHeaderCell"_s);
        ASSERT_EQ(cells.size(), 3) << "the table stands without its header";
        cells += all(u"tableCell"_s);
        for (QQuickItem *cell : cells)
            ASSERT_NE(cell->findChild<QTextDocument *>(), nullptr) << "the cell holds no rich text";
        std::vector<QMetaObject::Connection> sized;
        for (QQuickItem *cell : cells) {
            auto *doc = cell->findChild<QTextDocument *>();
            const qreal width = cell->width();
            sized.push_back(QObject::connect(doc->documentLayout(),
                                             &QAbstractTextDocumentLayout::documentSizeChanged, doc,
                                             [&layouts, &wider, width](const QSizeF &size) {
                                                 ++layouts;
                                                 if (size.width() > width + 1)
                                                     wider << QString::number(size.width());
                                             }));
        }
        stream(table, i, std::min<qsizetype>(i + 20, table.size()));
        for (const QMetaObject::Connection &c : sized)
            QObject::disconnect(c);
    }
    EXPECT_GT(layouts, 0) << "no layout seen";
    EXPECT_TRUE(wider.isEmpty()) << "laid out wider than the cell: " << wider.join(u", "_s).toStdString();
}

// A reveal's words that finished fading keep their colour span until the reveal ends, while later
// words still fade: the text before them is alike from tick to tick, yet turns plain once the reveal
// ends. Cut only before the reveal's words (the steady part), the pieces stay.
TEST_F(RillmarkPieces, AReveal_sFinishedWordsAreNotCutIntoAPiece)
{
    auto *like = load(R"(
import QtQuick
Text { width: 300; textFormat: Text.RichText; wrapMode: Text.Wrap; font.pixelSize: 14 }
)",
                      {}, {400, 400});
    ASSERT_NE(like, nullptr);
    QString head;
    for (int n = 0; n < 30; ++n)
        head += u"word"_s + QString::number(n) + u' ';
    // The reveal's 20 words: the first `done` of them shown in full, the next one at `f`.
    const auto revealing = [&head](int done, double f) {
        QString out = head;
        for (int n = 0; n < 20; ++n)
            out += u"<span style=\"color:"_s +
                   (n < done ? u"#c5c9d2"_s : u"rgba(197,201,210,%1)"_s.arg(n == done ? f : 0.0, 0, 'f', 3)) +
                   u";\">new"_s + QString::number(n) + u"</span> "_s;
        return out;
    };
    rillmark::TextPiecesModel model;
    model.setPieceLength(100);
    model.setLike(like);
    model.setSteady(int(head.size()));
    model.setHtml(revealing(0, 0.2));
    model.setHtml(revealing(12, 0.4));
    model.setHtml(revealing(12, 0.7));
    ASSERT_GE(model.count(), 2) << "the steady head is not cut";
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    const QString cut = model.pieces().mid(0, model.count() - 1).join(u'|');

    // The reveal ends: every word plain, and more text.
    QString plainEnd = head;
    for (int n = 0; n < 20; ++n)
        plainEnd += u"new"_s + QString::number(n) + u' ';
    model.setSteady(-1);
    model.setHtml(plainEnd + u"more"_s);
    EXPECT_EQ(removed.count(), 0) << "the pieces started again";
    EXPECT_EQ(model.pieces().mid(0, cut.count(u'|') + 1).join(u'|'), cut);
}

// A long paragraph grows in its last piece: the columns that hold it place that piece (or its
// block) alone again, however many pieces and blocks stand above it. Qt's positioners would place
// every child again.
struct GrowingPieces {
    const char *name;
    QString (*markdown)();
};

QString quoteOfParagraphs()
{
    return u"> a first paragraph of the quote\n>\n> a second one\n>\n"_s + longQuote(72, nullptr);
}

QString paragraphOnOneLine()
{
    return longLine(60, nullptr);
}

class RillmarkGrowingPiece : public RillmarkPieces, public ::testing::WithParamInterface<GrowingPieces> {};

TEST_P(RillmarkGrowingPiece, IsPlacedAloneAgainByEveryColumnAboveIt)
{
    ASSERT_NE(load(kView, {}, {1540, 1000}), nullptr);
    const QString text = GetParam().markdown();
    stream(text, 0, text.size() * 3 / 4);
    ASSERT_GE(all(u"blockText"_s).size(), 6u) << "the growing paragraph is not cut into pieces";
    QQuickItem *view = find<QQuickItem>(u"view"_s);
    QList<rillmark::BlockColumn *> columns;
    for (QQuickItem *up = all(u"blockText"_s).last()->parentItem(); up && up != view; up = up->parentItem()) {
        EXPECT_FALSE(up->inherits("QQuickBasePositioner"))
            << up->metaObject()->className() << " places every child again";
        if (auto *column = qobject_cast<rillmark::BlockColumn *>(up))
            columns << column;
    }
    ASSERT_FALSE(columns.isEmpty());
    std::vector<std::unique_ptr<QSignalSpy>> placed;
    for (rillmark::BlockColumn *column : columns)
        placed.push_back(std::make_unique<QSignalSpy>(column, &rillmark::BlockColumn::positioningComplete));
    // What the first part left to place is placed first; then each chunk is placed in a frame of its
    // own, so a polish sees one chunk's growth whatever the machine's load.
    ASSERT_FALSE(window().grabWindow().isNull());
    bool grown = false;
    const qsizetype at = text.size() * 3 / 4;
    const qsizetype end = std::min<qsizetype>(at + 160, text.size());
    for (qsizetype i = at; i < end; i += 20) {
        for (auto &spy : placed)
            spy->clear();
        document()->append(text.mid(i, std::min<qsizetype>(20, end - i)));
        document()->flush();
        QCoreApplication::processEvents();
        ASSERT_FALSE(window().grabWindow().isNull());
        grown = grown || placed.front()->count() > 0;
        for (qsizetype k = 0; k < columns.size(); ++k) {
            if (placed[size_t(k)]->count() > 0) {
                // The growing piece, the one cut before it and one cut by this chunk at most.
                EXPECT_LE(columns[k]->lastPolishReach(), 3)
                    << "column " << k << " above the piece, chunk at " << i;
            }
        }
    }
    EXPECT_TRUE(grown) << "the growing piece's column was not placed again";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RillmarkGrowingPiece,
                         ::testing::Values(GrowingPieces{"quote", quoteOfParagraphs},
                                           GrowingPieces{"paragraph", paragraphOnOneLine}),
                         [](const auto &param) { return std::string(param.param.name); });

// The cuts were made for the lines of one width, font and line height: another one lays the
// paragraph out as one text again.
struct NewLayout {
    const char *name;
    const char *property; // of the view
    QVariant value;
};

class RillmarkPiecesRelaidOut : public RillmarkPieces, public ::testing::WithParamInterface<NewLayout> {};

TEST_P(RillmarkPiecesRelaidOut, TheParagraphStandsAsOneTextAgain)
{
    ASSERT_NE(load(kPiecesView, {}, {1540, 1000}), nullptr);
    const QString quote = longQuote(24, nullptr);
    stream(quote, 0, quote.size());
    ASSERT_GT(all(u"blockText"_s).size(), 2);
    find<QQuickItem>(u"view"_s)->setProperty(GetParam().property, GetParam().value);
    QCoreApplication::processEvents();
    const auto texts = all(u"blockText"_s);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(
        texts[0]->property("text").toString(),
        document()->blockAt(0).value(u"children"_s).toList().value(0).toMap().value(u"html"_s).toString());
}

INSTANTIATE_TEST_SUITE_P(Changes, RillmarkPiecesRelaidOut,
                         ::testing::Values(NewLayout{"width", "width", 600.0},
                                           NewLayout{"fontSize", "fontPixelSize", 16.0},
                                           NewLayout{"lineHeight", "lineHeight", 1.8}),
                         [](const auto &param) { return std::string(param.param.name); });

// One block growing row by row, item by item, line by line: the parts that settled keep their views.
struct GrowingBlock {
    const char *name;
    const char *part; // object name of one view per settled part
    QString (*markdown)();
};

QString growingTable()
{
    QString out = u"| Step | Value | Notes |\n|:--|--:|:-:|\n"_s;
    for (int row = 1; row <= 60; ++row)
        out += u"| step "_s + QString::number(row) + u" | "_s + QString::number(row * 37) +
               u" | **measured** with `probe` |\n"_s;
    return out;
}

QString growingList()
{
    QString out;
    for (int item = 1; item <= 60; ++item)
        out += u"- item "_s + QString::number(item) + u" says *something* about `code`\n"_s;
    return out;
}

QString growingCode()
{
    QString out = u"```\n"_s;
    for (int line = 1; line <= 200; ++line)
        out += u"int value"_s + QString::number(line) + u" = compute(items["_s + QString::number(line) +
               u"]);\n"_s;
    return out;
}

const GrowingBlock kGrowingBlocks[] = {
    {"table", "tableCell", growingTable},
    {"list", "listMarker", growingList},
    {"code", "codeText", growingCode},
};

class RillmarkGrowingBlock : public RillmarkPieces, public ::testing::WithParamInterface<GrowingBlock> {};

TEST_P(RillmarkGrowingBlock, SettledPartsKeepTheirViewsWhileTheBlockGrows)
{
    ASSERT_NE(load(kPiecesView, {}, {1540, 1000}), nullptr);
    const QString text = GetParam().markdown();
    const QString part = QString::fromLatin1(GetParam().part);
    stream(text, 0, text.size() / 2);
    const auto before = shown(part);
    ASSERT_GE(before.size(), 4u);
    stream(text, text.size() / 2, text.size());
    const auto after = shown(part);
    EXPECT_GT(after.size(), before.size());
    // The last part seen half-way may still have grown; everything before it stands as it was.
    for (size_t k = 0; k + 1 < before.size(); ++k) {
        ASSERT_TRUE(before[k].first) << "part " << k << " was made again";
        EXPECT_EQ(after[k].first.data(), before[k].first.data()) << "part " << k;
        EXPECT_EQ(after[k].second, before[k].second) << "part " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, RillmarkGrowingBlock, ::testing::ValuesIn(kGrowingBlocks),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
