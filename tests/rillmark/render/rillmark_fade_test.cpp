// Streamed words fade in under a cover over the last piece of their paragraph: drawn as the words
// coloured at their opacity in the rich text would be, while a tick of the fade sets no text.
#include "fake_reveal_clock.h"
#include "qml_test.h"
#include "render/fade_cover.h"
#include "render/inline_html.h"
#include "render/rillmark_document.h"
#include "wait.h"

#include <QImage>
#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using osvara::test::waitFor;

namespace {

// The view, and beside it one Text that shows the paragraph's words coloured at their opacity.
const QByteArray kFadeView = R"(
import QtQuick
import Rillmark
Rectangle {
    width: 1540; height: 600
    color: "#16181C"
    Rillmark {
        id: view
        objectName: "view"
        x: 20; y: 20
        width: 720
        useMarkdown: false
        textPieceLength: 120
        fadeCoverColor: "#16181C"
    }
    Text {
        objectName: "reference"
        x: 800; y: 20
        width: 720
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

struct FadeCase {
    const char *name;
    const char16_t *head;  // shown in full before the chunk
    const char16_t *chunk; // its words fade in
    int elapsedMs;         // since the chunk came
    bool pieces;           // the paragraph stands in more than one piece by then
};

class RillmarkFade : public osvara::test::QmlTest, public ::testing::WithParamInterface<FadeCase> {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        _document = std::make_unique<rillmark::RillmarkDocument>(&_clock);
        _document->setAnimate(true);
        _document->setRevealCovers(true);
    }
    void TearDown() override
    {
        QmlTest::TearDown();
        _document.reset();
    }

    void append(const QString &text)
    {
        _document->append(text);
        _document->flush();
        QCoreApplication::processEvents();
    }

    rillmark::test::FakeRevealClock _clock;
    std::unique_ptr<rillmark::RillmarkDocument> _document;
};

TEST_P(RillmarkFade, DrawsAsTheWordsColouredAtTheirOpacityAndATickSetsNoText)
{
    ASSERT_NE(load(kFadeView, {}, {1540, 600}), nullptr);
    auto *view = find<QQuickItem>(u"view"_s);
    ASSERT_NE(view, nullptr);
    view->setProperty("document", QVariant::fromValue(_document.get()));
    const QString head = QString::fromUtf16(GetParam().head);
    const QString chunk = QString::fromUtf16(GetParam().chunk);
    // The head in chunks, each chunk's reveal over before the next.
    for (qsizetype i = 0; i < head.size(); i += 20) {
        append(head.mid(i, 20));
        _clock.advance(1000);
    }
    ASSERT_FALSE(_clock.ticking());
    append(chunk);
    ASSERT_TRUE(_clock.ticking());
    const QList<QQuickItem *> pieces = all(u"blockText"_s);
    ASSERT_FALSE(pieces.isEmpty());
    EXPECT_EQ(pieces.size() > 1, GetParam().pieces) << pieces.size() << " pieces";
    QSignalSpy texts(pieces.last(), SIGNAL(textChanged(QString)));

    _clock.advance(GetParam().elapsedMs);
    rillmark::FadeCover *fadeCover = nullptr;
    for (QQuickItem *child : pieces.last()->childItems())
        if (auto *c = qobject_cast<rillmark::FadeCover *>(child))
            fadeCover = c;
    ASSERT_NE(fadeCover, nullptr) << "no cover over the last piece";
    ASSERT_TRUE(waitFor([&] { return !fadeCover->patches().isEmpty(); }));
    EXPECT_EQ(texts.count(), 0) << "a tick set the piece's text";

    // The same paragraph with its new words coloured at their opacity, as one Text.
    const QString text = _document->text();
    rillmark::InlineStyle style;
    style.textColor = _document->textColor();
    style.linkColor = _document->linkColor();
    style.codeBackground = _document->codeSpanBackground();
    style.mutedColor = _document->mutedColor();
    rillmark::RevealState reveal;
    reveal.streaming = true;
    reveal.prevContentLength = rillmark::buildInlineHtml(head.trimmed(), style).visibleLength;
    reveal.elapsedMs = GetParam().elapsedMs;
    auto *reference = find<QQuickItem>(u"reference"_s);
    ASSERT_NE(reference, nullptr);
    reference->setProperty("text", rillmark::buildInlineHtml(text, style, reveal).html);
    QCoreApplication::processEvents();

    const QImage picture = window().grabWindow();
    ASSERT_FALSE(picture.isNull());
    const qreal dpr = picture.devicePixelRatio();
    const QRect area = QRectF(20 * dpr, 20 * dpr, 720 * dpr, (reference->height() + 2) * dpr).toAlignedRect();
    const QImage left = picture.copy(area);
    const QImage right = picture.copy(area.translated(int(780 * dpr), 0));
    // A cover over full glyphs and glyphs drawn at an opacity round apart by a few levels; a piece
    // may stand a row off the whole text's line.
    const auto close = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 &&
               std::abs(qBlue(a) - qBlue(b)) <= 4;
    };
    int differing = 0;
    QString first;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                near =
                    y + dy >= 0 && y + dy < right.height() && close(left.pixel(x, y), right.pixel(x, y + dy));
            if (!near && differing == 0)
                first = QString::asprintf("(%d, %d): %08x, beside it %08x", x, y, left.pixel(x, y),
                                          right.pixel(x, y));
            differing += !near;
        }
    EXPECT_EQ(differing, 0) << "of " << left.width() * left.height() << " pixels, the first at "
                            << first.toStdString();

    // Once every word shows in full the cover draws nothing and the clock stops.
    _clock.advance(2000);
    EXPECT_FALSE(_clock.ticking());
    EXPECT_TRUE(fadeCover->patches().isEmpty());
    EXPECT_EQ(texts.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Words, RillmarkFade,
    ::testing::Values(FadeCase{"Plain", u"Hello there ", u"big brown fox jumps over", 60, false},
                      FadeCase{"EmphasisedAndEscaped", u"Some words ", u"**bold** *it* & <b> end", 110,
                               false},
                      FadeCase{"OnALaterLine",
                               u"The first line of a paragraph that wraps onto a second line "
                               u"once it is long enough to do so. ",
                               u"These words stand on its second line", 90, false},
                      FadeCase{"InTheLastOfSeveralPieces",
                               u"Sentence 1 says *something* & more. Sentence 2 says *something* & more. "
                               u"Sentence 3 says *something* & more. Sentence 4 says *something* & more. "
                               u"Sentence 5 says *something* & more. Sentence 6 says *something* & more. "
                               u"Sentence 7 says *something* & more. Sentence 8 says *something* & more. ",
                               u"and the newest words fade", 70, true}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
