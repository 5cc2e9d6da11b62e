#include "feature/chat/view/markdown_handover.h"
#include "feature/chat/view/markdown_text.h"
#include "feature/chat/view/message_markdown_controller.h"
#include "wait.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::chat::MarkdownHandover;
using osvara::chat::MessageMarkdownController;
namespace MarkdownLayout = osvara::chat::MarkdownLayout;

namespace {

class Controller : public ::testing::Test {
protected:
    void start(const QString &text, bool streaming)
    {
        c.classBegin();
        c.setText(text);
        c.setIsStreaming(streaming);
        c.componentComplete();
        c.flush();
    }
    void update(const QString &text, bool streaming)
    {
        c.setText(text);
        c.setIsStreaming(streaming);
        c.flush();
    }
    void TearDown() override { MessageMarkdownController::setUrlOpener({}); }

    MessageMarkdownController c;
};

TEST_F(Controller, GrowingAnswerIsFedAsIncrements)
{
    start(u"Hello"_s, true);
    const int generation = c.streamGeneration();
    update(u"Hello wor"_s, true);
    update(u"Hello world"_s, true);
    EXPECT_EQ(c.streamGeneration(), generation);
    EXPECT_EQ(c.document()->text(), u"Hello world"_s);
    EXPECT_FALSE(c.richLinksReady());
}

// The text read from a model's row follows that row's text role only, and the row it is told.
TEST_F(Controller, TextFromAModelRowFollowsThatRowsTextRole)
{
    constexpr int kTextRole = Qt::UserRole + 7;
    QStandardItemModel model;
    model.setItemRoleNames({{kTextRole, "text"}, {Qt::DisplayRole, "display"}});
    for (const QString &text : {u"First"_s, u"Second"_s}) {
        auto *item = new QStandardItem;
        item->setData(text, kTextRole);
        model.appendRow(item);
    }
    start(QString(), true);
    c.setTextModel(&model);
    c.setTextRow(1);
    c.flush();
    EXPECT_EQ(c.document()->text(), u"Second"_s);
    EXPECT_TRUE(c.hasText());

    model.item(1)->setData(u"Second, grown"_s, kTextRole);
    c.flush();
    EXPECT_EQ(c.document()->text(), u"Second, grown"_s);
    QSignalSpy input(&c, &MessageMarkdownController::inputChanged);
    model.item(0)->setData(u"First, grown"_s, kTextRole);
    model.item(1)->setData(u"shown"_s, Qt::DisplayRole);
    EXPECT_EQ(input.count(), 0) << "another row or role changed the text";

    c.setTextRow(0);
    c.flush();
    EXPECT_EQ(c.text(), u"First, grown"_s);
    c.setTextRow(5);
    EXPECT_FALSE(c.hasText());
}

// A view bound both ways (its text cleared while the model feeds it) shows the model's row; the
// text written meanwhile shows once the model is taken away.
TEST_F(Controller, TextWrittenWhileAModelRowIsShownWaitsForTheModelToGo)
{
    constexpr int kTextRole = Qt::UserRole + 1;
    QStandardItemModel model;
    model.setItemRoleNames({{kTextRole, "text"}});
    auto *item = new QStandardItem;
    item->setData(u"From the row"_s, kTextRole);
    model.appendRow(item);
    start(QString(), true);
    c.setTextModel(&model);
    c.setTextRow(0);
    c.flush();
    const int generation = c.streamGeneration();
    update(QString(), true);
    update(u"Written"_s, true);
    EXPECT_EQ(c.text(), u"From the row"_s);
    item->setData(u"From the row, grown"_s, kTextRole);
    c.flush();
    EXPECT_EQ(c.document()->text(), u"From the row, grown"_s);
    EXPECT_EQ(c.streamGeneration(), generation) << "a write while the row is shown reset the stream";

    c.setTextModel(nullptr);
    c.flush();
    EXPECT_EQ(c.text(), u"Written"_s);
    EXPECT_EQ(c.document()->text(), u"Written"_s);
}

// A view waiting for its next place applies nothing, whatever the row it read becomes; once let go
// it reads its new place's row and goes on from what it had fed.
TEST_F(Controller, AHeldViewAppliesNothingUntilLetGoThenReadsItsNewRow)
{
    constexpr int kTextRole = Qt::UserRole + 1;
    QStandardItemModel summary;
    summary.setItemRoleNames({{kTextRole, "text"}});
    for (const QString &text : {u"Reading build.log"_s, u"The answer so far"_s}) {
        auto *item = new QStandardItem;
        item->setData(text, kTextRole);
        summary.appendRow(item);
    }
    start(QString(), true);
    c.setTextModel(&summary);
    c.setTextRow(1);
    c.flush();
    ASSERT_EQ(c.document()->text(), u"The answer so far"_s);
    const int generation = c.streamGeneration();

    c.setHeld(true);
    // The answer leaves the summary: another entry takes its row.
    summary.removeRow(1);
    auto *other = new QStandardItem;
    other->setData(u"Finished reading build.log."_s, kTextRole);
    summary.appendRow(other);
    summary.item(1)->setData(u"Finished reading build.log, twice."_s, kTextRole);
    c.flush();
    EXPECT_EQ(c.document()->text(), u"The answer so far"_s);

    QStandardItemModel bubble;
    bubble.setItemRoleNames({{kTextRole, "text"}});
    auto *answer = new QStandardItem;
    answer->setData(u"The answer so far, and its end."_s, kTextRole);
    bubble.appendRow(answer);
    c.setTextModel(&bubble);
    c.setTextRow(0);
    c.setIsStreaming(false);
    c.flush();
    EXPECT_EQ(c.document()->text(), u"The answer so far"_s) << "applied while held";
    c.setHeld(false);
    c.flush();
    EXPECT_EQ(c.document()->text(), u"The answer so far, and its end."_s);
    EXPECT_EQ(c.streamGeneration(), generation) << "the stream was reset";
    EXPECT_FALSE(c.document()->streaming());
}

TEST_F(Controller, TextThatStopsExtendingResetsTheStreamOnce)
{
    start(u"Look\n![a](https://a.co"_s, true);
    const int generation = c.streamGeneration();
    update(u"Look\n![a](https://a.co"_s, false);
    EXPECT_EQ(c.streamGeneration(), generation + 1);
    EXPECT_EQ(c.document()->text(), u"Look\nImage unavailable"_s);
    EXPECT_FALSE(c.document()->streaming());
}

// A streamed text that stops extending what was fed, wherever it differs (far before its end, near
// it, or a new answer in its place), is shown as it is, in a new stream; one that extends it, in the
// same buffer or a new one, is fed as an increment.
struct NextText {
    const char *name;
    std::function<QString(const QString &)> next;
    bool restarts;
};

class ControllerNextText : public Controller, public ::testing::WithParamInterface<NextText> {};

TEST_P(ControllerNextText, ShowsTheNewTextAndRestartsOnlyWhenItStopsExtending)
{
    QString first;
    for (int i = 0; i < 40; ++i)
        first += u"Line %1 of the answer, with a few words.\n"_s.arg(i);
    first += u"The open last line"_s;
    start(first, true);
    const int generation = c.streamGeneration();
    const QString next = GetParam().next(first);
    update(next, true);
    EXPECT_EQ(c.document()->text(), next);
    EXPECT_EQ(c.displayText(), next);
    EXPECT_EQ(c.streamGeneration(), generation + (GetParam().restarts ? 1 : 0));
    // The next growth goes on from the new text.
    update(next + u" and more"_s, true);
    EXPECT_EQ(c.document()->text(), next + u" and more"_s);
    EXPECT_EQ(c.streamGeneration(), generation + (GetParam().restarts ? 1 : 0));
}

// Each case edits a copy of the text it is given.
QString edited(QString text, const QString &from, const QString &to)
{
    return text.replace(from, to);
}

const NextText kNextTexts[] = {
    {"grownInANewBuffer", [](const QString &t) -> QString { return t + u" grows"_s; }, false},
    {"editedNearTheStart",
     [](const QString &t) -> QString { return edited(t, u"Line 1 "_s, u"Line one "_s) + u" grows"_s; }, true},
    {"editedBeforeTheOpenLine",
     [](const QString &t) -> QString { return edited(t, u"Line 39 "_s, u"Line 3x "_s) + u" grows"_s; }, true},
    {"sameLengthEditedFarFromTheEnd",
     [](const QString &t) -> QString { return QString(t).replace(2, 1, u'X'); }, true},
    {"aNewAnswer", [](const QString &) -> QString { return u"Another answer"_s; }, true},
    {"aNewLongerAnswer", [](const QString &t) -> QString { return QString(t.size() + 10, u'z'); }, true},
};
INSTANTIATE_TEST_SUITE_P(Texts, ControllerNextText, ::testing::ValuesIn(kNextTexts),
                         [](const auto &param) { return std::string(param.param.name); });

// A growing text handed on over one buffer, each revision a longer string over the same characters,
// is fed as increments and shows the whole text, also once a line of it was cleaned (an image line
// that cannot show).
TEST(MessageMarkdownController, ATextGrowingOverOneBufferIsFedAsIncrements)
{
    for (const QString &first : {u"# Notes\n"_s, u"![bad](relative.png)\n"_s}) {
        SCOPED_TRACE(first.toStdString());
        QString answer = first;
        for (int i = 0; i < 200; ++i)
            answer += u"Word %1 of a line that cleans to itself.\n"_s.arg(i);
        MessageMarkdownController c;
        c.classBegin();
        c.setText(QString::fromRawData(answer.constData(), first.size() + 3));
        c.setIsStreaming(true);
        c.componentComplete();
        c.flush();
        const int generation = c.streamGeneration();
        for (qsizetype at = first.size() + 3; at < answer.size(); at += 61) {
            c.setText(QString::fromRawData(answer.constData(), at));
            c.flush();
        }
        c.setText(answer);
        c.flush();
        EXPECT_EQ(c.streamGeneration(), generation);
        EXPECT_EQ(c.displayText(), osvara::chat::sanitizeMarkdownText(answer, true));
        EXPECT_EQ(c.document()->text(), c.displayText());
    }
}

TEST_F(Controller, EmptyStreamingTextOpensAStreamWithNothing)
{
    start(QString(), true);
    EXPECT_TRUE(c.hasStream());
    EXPECT_EQ(c.document()->text(), QString());
}

TEST_F(Controller, LinkRowsOnlyAfterTheAnswerSettles)
{
    start(u"Read this:\nhttps://example.com/a"_s, true);
    EXPECT_EQ(c.layout(), MarkdownLayout::Plain);
    update(u"Read this:\nhttps://example.com/a"_s, false);
    EXPECT_EQ(c.layout(), MarkdownLayout::Plain);
    EXPECT_TRUE(osvara::test::waitFor([&] { return c.richLinksReady(); }));
    EXPECT_EQ(c.layout(), MarkdownLayout::Rich);
    ASSERT_EQ(c.segments().size(), 2);
    EXPECT_EQ(c.segments()[1].toMap().value(u"url"_s).toString(), u"https://example.com/a"_s);
    EXPECT_FALSE(c.segments()[0].toMap().value(u"link"_s).toBool()); // the text above is Markdown
    EXPECT_TRUE(c.segments()[1].toMap().value(u"link"_s).toBool());
}

TEST_F(Controller, StreamingAgainWithinTheSettleTimeKeepsThePlainLayout)
{
    start(u"x\nhttps://example.com/a"_s, true);
    update(u"x\nhttps://example.com/a"_s, false);
    update(u"x\nhttps://example.com/a\nmore"_s, true);
    QTest::qWait(300);
    EXPECT_FALSE(c.richLinksReady());
    EXPECT_EQ(c.layout(), MarkdownLayout::Plain);
}

TEST_F(Controller, SourcesListForPreviews)
{
    c.setShowLinkPreviews(true);
    start(u"Report with [Docs](https://a.com/d)."_s, false);
    EXPECT_EQ(c.layout(), MarkdownLayout::Sources);
    ASSERT_EQ(c.sources().size(), 1);
}

TEST_F(Controller, AnswerLinksOpenOnlyForWebAndMail)
{
    QList<QUrl> opened;
    MessageMarkdownController::setUrlOpener([&](const QUrl &u) { opened << u; });
    start(u"x"_s, false);
    EXPECT_TRUE(c.openLink(u"https://example.com"_s));
    EXPECT_TRUE(c.openLink(u"mailto:a@b.c"_s));
    EXPECT_FALSE(c.openLink(u"file:///etc/passwd"_s));
    EXPECT_FALSE(c.openLink(u"javascript:alert(1)"_s));
    EXPECT_FALSE(c.openLink(u"rillmark:incomplete-link"_s));
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(Controller, UserLinksAlsoOpenTel)
{
    QList<QUrl> opened;
    MessageMarkdownController::setUrlOpener([&](const QUrl &u) { opened << u; });
    c.setIsUserContent(true);
    start(u"x"_s, false);
    EXPECT_TRUE(c.openLink(u"tel:+1234"_s));
    EXPECT_FALSE(c.openLink(u"https:///x"_s));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(Controller, ImagePreviewOpensAtTheFirstOccurrence)
{
    start(u"![a](https://x/1.png)\n\n![b](https://x/2.png)\n\n![c](https://x/1.png)"_s, false);
    EXPECT_EQ(c.imagePreviewUrls(u"https://x/2.png"_s).size(), 3);
    EXPECT_EQ(c.imagePreviewIndex(u"https://x/2.png"_s), 1);
    EXPECT_EQ(c.imagePreviewIndex(u"https://x/1.png"_s), 0);
    EXPECT_EQ(c.imagePreviewUrls(u"local.png"_s).size(), 3);
}

// A streamed answer whose view goes away (the answer leaving its work summary) and the view made next
// for the same row.
class Handover : public ::testing::Test {
protected:
    static std::unique_ptr<MessageMarkdownController> make(const QString &key, const QString &text,
                                                           bool streaming, QObject *parent = nullptr)
    {
        auto c = std::make_unique<MessageMarkdownController>(parent);
        c->classBegin();
        c->setShareKey(key);
        c->setText(text);
        c->setIsStreaming(streaming);
        c->componentComplete();
        c->flush();
        return c;
    }
    static QString answer()
    {
        QString text;
        for (int i = 0; i < 30; ++i)
            text += u"## Step %1\n\nChanged the **build** of part %1, see `make check`.\n\n"_s.arg(i);
        return text + u"| a | b |\n|---|---|\n| 1 | 2 |\n\n```sh\nmake check\n```\n\nAll done."_s;
    }
    // A block as the view draws it; keys name the generation, which differs between documents.
    static QVariant drawn(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QVariantMap) {
            QVariantMap m = v.toMap();
            m.remove(u"key"_s);
            for (auto it = m.begin(); it != m.end(); ++it)
                *it = drawn(*it);
            return m;
        }
        if (v.typeId() == QMetaType::QVariantList) {
            QVariantList l = v.toList();
            for (QVariant &e : l)
                e = drawn(e);
            return l;
        }
        return v;
    }
    static QVariantList blocksOf(const rillmark::RillmarkDocument &d)
    {
        QVariantList out;
        for (int i = 0; i < d.count(); ++i)
            out << drawn(d.blockAt(i));
        return out;
    }
    void TearDown() override { MarkdownHandover::shared().clear(); }
};

TEST_F(Handover, TheNextViewOfTheRowTakesTheStreamedBlocksOverAndDrawsWhatAWholeParseDraws)
{
    const QString text = answer();
    auto summary = make(u"row-1"_s, text.left(text.size() - 30), true);
    summary->setText(text);
    summary->flush();
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return summary->document()->blockAt(0).value(u"html"_s).toString() == u"Step 0"_s; }));
    const QVariantMap first = summary->document()->blockAt(0);
    summary.reset();
    ASSERT_EQ(MarkdownHandover::shared().size(), 1);

    auto bubble = make(u"row-1"_s, text, false);
    EXPECT_TRUE(bubble->tookOver());
    EXPECT_EQ(MarkdownHandover::shared().size(), 0);
    EXPECT_TRUE(bubble->hasStream());
    EXPECT_EQ(bubble->layout(), MarkdownLayout::Plain);
    rillmark::RillmarkDocument &taken = *bubble->document();
    taken.flush();
    EXPECT_FALSE(taken.streaming());
    EXPECT_EQ(taken.text(), text);
    // The settled first block is the one the summary built, not built again.
    EXPECT_TRUE(taken.blockAt(0).isSharedWith(first));
    rillmark::RillmarkDocument whole;
    whole.setText(text);
    // Words still fading in when the answer moved finish as they would have in place.
    EXPECT_TRUE(osvara::test::waitFor([&] { return blocksOf(taken) == blocksOf(whole); }));
    EXPECT_TRUE(taken.blockAt(0).isSharedWith(first));
}

TEST_F(Handover, ALiveViewGivesItsBlocksUpOnlyOnceItLeftItsWindow)
{
    const QString text = answer();
    QQuickWindow window;
    QQuickItem holder(window.contentItem());
    auto summary = make(u"row-1"_s, text, true, &holder);
    const int rows = summary->document()->count();
    ASSERT_GT(rows, 30);

    auto shown = make(u"row-1"_s, text, false);
    EXPECT_FALSE(shown->tookOver());
    EXPECT_EQ(summary->document()->count(), rows);

    holder.setParentItem(nullptr);
    auto bubble = make(u"row-1"_s, text, false);
    EXPECT_TRUE(bubble->tookOver());
    EXPECT_EQ(bubble->document()->count(), rows);
    EXPECT_EQ(summary->document()->count(), 0);
    // It is not fed again, and leaves nothing when it goes.
    summary->setText(text + u" more"_s);
    summary->flush();
    EXPECT_EQ(summary->document()->count(), 0);
    summary.reset();
    EXPECT_EQ(MarkdownHandover::shared().size(), 0);
}

TEST_F(Handover, NothingIsTakenForAnotherRowAnotherTextOrASettledView)
{
    const QString text = answer();
    make(u"row-1"_s, text, true).reset();
    EXPECT_FALSE(make(u"row-2"_s, text, false)->tookOver());
    EXPECT_FALSE(make(u"row-1"_s, u"A different answer."_s, false)->tookOver());
    EXPECT_FALSE(make(QString(), text, false)->tookOver());
    // Still there for its own row and text.
    EXPECT_EQ(MarkdownHandover::shared().size(), 1);
    EXPECT_TRUE(make(u"row-1"_s, text, false)->tookOver());
    // A view whose answer had settled leaves nothing.
    make(u"row-3"_s, text, false).reset();
    EXPECT_EQ(MarkdownHandover::shared().size(), 0);
}

// A view without a place waits under its row's key for a place of the same key and engine; a second
// view parked under the key replaces the first, which is deleted.
TEST_F(Handover, AParkedViewGoesOnlyToThePlaceOfItsKeyAndEngine)
{
    QQmlEngine engine;
    QQmlEngine otherEngine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem {}\n", QUrl());
    const auto make = [&] { return QPointer<QQuickItem>(qobject_cast<QQuickItem *>(component.create())); };
    QPointer<QQuickItem> first = make();
    ASSERT_FALSE(first.isNull());
    MarkdownHandover &handover = MarkdownHandover::shared();
    handover.parkView(u"row-1"_s, first);
    EXPECT_EQ(handover.takeView(u"row-1"_s, &otherEngine), nullptr);
    EXPECT_EQ(handover.takeView(u"row-2"_s, &engine), nullptr);
    EXPECT_EQ(handover.takeView(u"row-1"_s, &engine), first.data());
    EXPECT_EQ(handover.takeView(u"row-1"_s, &engine), nullptr);

    QPointer<QQuickItem> second = make();
    handover.parkView(u"row-1"_s, first);
    handover.parkView(u"row-1"_s, second);
    EXPECT_EQ(handover.parkedViews(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(handover.takeView(u"row-1"_s, &engine), second.data());
    delete second.data();
}

} // namespace
