// Blocks that grow for a whole answer: their views make only their new parts, and a long paragraph
// cut into pieces draws and copies as one text.
#include "qml_test.h"
#include "render/rillmark_document.h"
#include "render/text_selection.h"

#include <QImage>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The view, and beside it one Text laid out as the quote's paragraph would be without pieces.
const QByteArray kView = R"(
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
    }

    // What the items of that name show, by item.
    std::vector<std::pair<QPointer<QQuickItem>, QString>> shown(const QString &name)
    {
        std::vector<std::pair<QPointer<QQuickItem>, QString>> out;
        for (QQuickItem *item : all(name))
            out.emplace_back(item, item->property("text").toString());
        return out;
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
    ASSERT_NE(load(kView, {}, {1540, 1000}), nullptr);
    QString plain;
    const QString quote = longQuote(36, &plain);
    stream(quote, 0, quote.size() / 2);
    const auto before = shown(u"blockText"_s);
    ASSERT_GE(before.size(), 3u) << "the half-streamed paragraph is not cut into pieces";

    stream(quote, quote.size() / 2, quote.size());
    document()->finish();
    document()->flush();
    QCoreApplication::processEvents();
    const auto after = shown(u"blockText"_s);
    EXPECT_GT(after.size(), before.size());
    // Every piece but the one still growing kept its item and its text.
    for (size_t k = 0; k + 1 < before.size(); ++k) {
        ASSERT_TRUE(before[k].first) << "piece " << k << " was made again";
        EXPECT_EQ(after[k].first.data(), before[k].first.data()) << "piece " << k;
        EXPECT_EQ(after[k].second, before[k].second) << "piece " << k;
    }

    // The pieces stacked draw what the paragraph's rich text draws as one Text.
    const QVariantList children = document()->blockAt(0).value(u"children"_s).toList();
    ASSERT_EQ(children.size(), 1);
    auto *reference = find<QQuickItem>(u"reference"_s);
    ASSERT_NE(reference, nullptr);
    reference->setProperty("text", children[0].toMap().value(u"html"_s));
    QCoreApplication::processEvents();
    qreal height = 0;
    for (QQuickItem *piece : all(u"blockText"_s))
        height += piece->height();
    ASSERT_LT(reference->height(), 1000 - 40) << "the reference does not fit the window";
    EXPECT_NEAR(height, reference->height(), 0.5);
    const QImage picture = window().grabWindow();

    ASSERT_FALSE(picture.isNull());
    const qreal dpr = picture.devicePixelRatio();
    const QRect pieces = QRectF(35 * dpr, 20 * dpr, 705 * dpr, reference->height() * dpr).toAlignedRect();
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
                near = y + dy >= 0 && y + dy < right.height() && left.pixel(x, y) == right.pixel(x, y + dy);
            differing += !near;
        }
    EXPECT_EQ(differing, 0) << "of " << left.width() * left.height() << " pixels";

    auto *selection =
        qvariant_cast<rillmark::TextSelection *>(find<QQuickItem>(u"view"_s)->property("selection"));
    ASSERT_NE(selection, nullptr);
    selection->selectAll();
    EXPECT_EQ(selection->selectedText(), plain);
}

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
    ASSERT_NE(load(kView, {}, {1540, 1000}), nullptr);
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
    ASSERT_NE(load(kView, {}, {1540, 1000}), nullptr);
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
