/*
 * Runs the highlighter, and the code block built on it, against a small script whose answers are
 * known beforehand. A request starts a job on another thread and the outcome comes back later
 * through a callback, so the tests wait or process events before they look; only a cached answer
 * comes at once. The first tests ask the highlighter directly. The later ones feed a CodeHighlight
 * and compare the html it shows, or the pieces its lines model hands to a view.
 */
#include "render/code_highlight.h"
#include "render/code_highlighter.h"
#include "render/rillmark_document.h"
#include "wait.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace rillmark;
using osvara::test::waitFor;

namespace {

// A stand-in library: every known language marks the whole code as a keyword; "slow" takes its time,
// "boom" throws. It records the texts it was given and on which thread.
const QString kScript = uR"(
var seen = [];
function osvaraHighlight(code, language) {
    seen.push(code);
    if (language === 'boom') throw new Error('boom');
    if (language === 'slow') { var end = Date.now() + 30; while (Date.now() < end) {} }
    if (language !== 'python' && language !== 'slow') return null;
    var escaped = code.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    return code ? '<span class="hljs-keyword">' + escaped + '</span>' : '';
}
)"_s;

// Filled by the engine factory on the thread that makes the engine and read by the test's own
// thread, so the list is touched only with the mutex held.
struct Probe {
    std::mutex mutex;
    QList<QThread *> threads;
    std::atomic<int> engines{0};
};

class CodeHighlighterTest : public ::testing::Test {
protected:
    // The factory runs when an engine is made, not here, and notes the thread it is called on. The
    // inner block gives the lock back before the engine is built.
    CodeHighlighterTest()
        : highlighter([this] {
              {
                  std::lock_guard lock(probe.mutex);
                  probe.threads << QThread::currentThread();
              }
              ++probe.engines;
              return std::make_unique<HighlightJsEngine>(std::chrono::milliseconds(2000), kScript);
          })
    {}

    struct Answer {
        QString code;
        HighlightOutcome outcome;
    };
    // The callback keeps a reference to the list, so the list must outlive every answer still due.
    // It stores the code beside the outcome, which lets a test tell which of several texts was
    // answered.
    CodeHighlighter::Callback record(QList<Answer> &into)
    {
        return [&into](const QString &, const QString &code, const HighlightOutcome &o) {
            into.append({code, o});
        };
    }

    // Members are destroyed in reverse order: the clients go before the highlighter, and the
    // highlighter before the probe that its factory writes to. Keep the probe declared first.
    Probe probe;
    CodeHighlighter highlighter;
    QObject clientA;
    QObject clientB;
};

TEST_F(CodeHighlighterTest, ClosedBlockIsHighlightedOnceOffTheUiThreadAndCached)
{
    QList<Answer> a, b;
    highlighter.request(&clientA, u"python"_s, u"x = 1"_s, false, record(a));
    highlighter.request(&clientB, u"python"_s, u"x = 1"_s, false, record(b)); // same text while in flight
    EXPECT_TRUE(a.isEmpty());                                                 // never on the caller's stack
    ASSERT_TRUE(waitFor([&] { return a.size() == 1 && b.size() == 1; }));
    ASSERT_TRUE(a.first().outcome.spans);
    // The script marks the whole code, so the five characters of "x = 1" give a single run from 0
    // to 5. Its class arrives without the "hljs-" prefix.
    EXPECT_EQ(*a.first().outcome.spans, (HighlightSpans{{0, 5, {u"keyword"_s}}}));
    // Two requests for the same text shared one job, yet each client got its own answer.
    EXPECT_EQ(highlighter.jobsRun(), 1);
    {
        std::lock_guard lock(probe.mutex);
        ASSERT_EQ(probe.threads.size(), 1);
        EXPECT_NE(probe.threads.first(), QThread::currentThread());
    }
    ASSERT_TRUE(highlighter.cached(u"python"_s, u"x = 1"_s));
    highlighter.request(&clientA, u"python"_s, u"x = 1"_s, false, record(a));
    EXPECT_EQ(a.size(), 2); // from the cache, at once
    EXPECT_EQ(highlighter.jobsRun(), 1);
}

struct PlainCase {
    const char *language;
    HighlightFailure failure;
};

// The script returns null for "klingon" and throws for "boom", which must stay two different
// failures although both show as plain text.
class CodeHighlighterPlain : public CodeHighlighterTest, public ::testing::WithParamInterface<PlainCase> {};

// Unknown languages and failing calls give plain text, cached like any closed block.
TEST_P(CodeHighlighterPlain, FailureIsPlainTextAndCached)
{
    QList<Answer> a;
    highlighter.request(&clientA, QString::fromLatin1(GetParam().language), u"x"_s, false, record(a));
    ASSERT_TRUE(waitFor([&] { return a.size() == 1; }));
    EXPECT_FALSE(a.first().outcome.spans);
    EXPECT_EQ(a.first().outcome.failure, GetParam().failure);
    EXPECT_TRUE(highlighter.cached(QString::fromLatin1(GetParam().language), u"x"_s));
}

INSTANTIATE_TEST_SUITE_P(Cases, CodeHighlighterPlain,
                         ::testing::Values(PlainCase{"klingon", HighlightFailure::UnknownLanguage},
                                           PlainCase{"boom", HighlightFailure::ScriptError}));

TEST_F(CodeHighlighterTest, OpenBlockSendsOnlyItsNewestTextOneAtATime)
{
    QList<Answer> a;
    QString code;
    for (int i = 0; i < 40; ++i) {
        code += u"word "_s;
        highlighter.request(&clientA, u"slow"_s, code, true, record(a));
        // Events are handled at i = 0, 8, 16, 24 and 32 only, so a job can be sent and answered
        // while the text is still growing, and the requests between replace one another.
        if (i % 8 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitFor([&] { return !a.isEmpty() && a.last().code == code; }));
    // Texts that a newer one replaced before they were sent were never highlighted.
    EXPECT_LT(highlighter.jobsRun(), 10);
    // Texts may be skipped, but an answer for an older text must not come after one for a newer
    // text. As the code only grows here, its length gives the order.
    for (qsizetype i = 1; i < a.size(); ++i)
        EXPECT_GT(a[i].code.size(), a[i - 1].code.size());
    EXPECT_FALSE(highlighter.cached(u"slow"_s, code)); // open blocks are not cached
}

TEST_F(CodeHighlighterTest, CancelledClientHearsNothing)
{
    QList<Answer> a;
    highlighter.request(&clientA, u"python"_s, u"y"_s, true, record(a));
    highlighter.cancel(&clientA);
    QList<Answer> b;
    // The second client's answer serves as a clock: once it is there, the cancelled request has
    // had time to answer too, and the extra turn of events lets through whatever is still queued.
    highlighter.request(&clientB, u"python"_s, u"z"_s, false, record(b));
    ASSERT_TRUE(waitFor([&] { return b.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(a.isEmpty());
}

class CodeHighlightTest : public CodeHighlighterTest {
protected:
    // Makes by hand the two calls the QML engine makes around setting up an object, since the
    // block is created here without QML.
    void SetUp() override
    {
        block.setHighlighter(&highlighter);
        block.setLanguage(u"python"_s);
        block.classBegin();
        block.componentComplete();
    }
    bool shows(const QString &html)
    {
        return waitFor([&] { return block.html() == html; });
    }
    CodeHighlight block;
};

// The opening tag the block writes for a keyword run as long as no other theme is set. The tests
// compare html as text, so it has to match to the letter.
const QString kKeyword = u"<span style=\"color:#c678dd;\">"_s;

TEST_F(CodeHighlightTest, StreamingBlockShowsTheNewestRunsAndTheRestPlain)
{
    block.setCode(u"a<b"_s);
    EXPECT_EQ(block.html(), u"<pre></pre>"_s); // the new text is looked at on the next turn
    ASSERT_TRUE(shows(u"<pre>"_s + kKeyword + u"a&lt;b</span></pre>"_s));
    EXPECT_TRUE(block.highlighted());
    // The new text still begins with "a<b", so the run over those three characters stays valid and
    // only " c" is left outside it.
    block.setCode(u"a<b c"_s);
    QCoreApplication::processEvents();
    // Until the new runs come, the old ones cover the beginning, the new text is plain.
    EXPECT_EQ(block.html(), u"<pre>"_s + kKeyword + u"a&lt;b</span> c</pre>"_s);
    ASSERT_TRUE(shows(u"<pre>"_s + kKeyword + u"a&lt;b c</span></pre>"_s));
}

// The view is given a streamed chunk's pieces once, with their runs: no piece reaches it plain to be
// laid out again for its colours a frame later. The stand-in marks the whole code, so every piece the
// view is given carries a run, and the pieces it ends with are the block's.
TEST_F(CodeHighlightTest, AStreamedChunkReachesTheViewOnceWithItsRuns)
{
    struct Case {
        const char *name;
        QStringList texts; // the block's text after each chunk
    };
    const Case cases[] = {
        {"one_line_growing", {u"a"_s, u"a<b"_s, u"a<b c"_s, u"a<b cd"_s}},
        {"new_lines_and_pieces",
         {u"x\n"_s, u"x\ny\nz\n"_s, u"x\ny\nz\nw\nv\nu\n"_s, u"x\ny\nz\nw\nv\nu\nt"_s}},
        {"lines_rewritten", {u"ab\ncd"_s, u"ab\nce"_s, u"ab\nce\nfg\n"_s}},
    };
    for (const Case &c : cases) {
        CodeHighlight view;
        view.setHighlighter(&highlighter);
        view.setLanguage(u"python"_s);
        view.classBegin();
        view.componentComplete();
        QStringList given;
        CodeLinesModel *lines = view.lines();
        // Reads each piece while the signal is being handled, as a later chunk may change the same
        // row and hide that it was once given plain.
        const auto record = [&](int first, int last) {
            for (int row = first; row <= last; ++row)
                given << lines->data(lines->index(row), BlockItemsModel::EntryRole).toString();
        };
        QObject::connect(lines, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &a, const QModelIndex &b) { record(a.row(), b.row()); });
        QObject::connect(lines, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex &, int first, int last) { record(first, last); });
        for (const QString &text : c.texts) {
            view.setCode(text);
            const QString coloured = u"<pre>"_s + kKeyword + text.toHtmlEscaped() + u"</span></pre>"_s;
            // Waits for each chunk's runs before the next chunk, so a plain piece cannot be blamed
            // on chunks overtaking each other.
            ASSERT_TRUE(waitFor([&] { return view.html() == coloured; })) << c.name;
        }
        // A run that crosses a cut is opened again in the next piece, so every piece carries the
        // tag and not just the first.
        for (const QString &piece : given)
            EXPECT_TRUE(piece.contains(kKeyword)) << c.name << ": " << piece.toStdString();
        QStringList shown;
        for (const QVariant &piece : lines->items())
            shown << piece.toString();
        // The recorded pieces show only what was signalled; this compares what the model holds in
        // the end.
        EXPECT_EQ(shown, view.pieces().pieces()) << c.name;
    }
}

TEST_F(CodeHighlightTest, RunsForATextTheBlockNoLongerBeginsWithAreDropped)
{
    block.setCode(u"first"_s);
    ASSERT_TRUE(shows(u"<pre>"_s + kKeyword + u"first</span></pre>"_s));
    block.setCode(u"second"_s);
    // "second" does not begin with "first", so unlike in a growing text the old run cannot cover
    // its beginning and the text turns plain until its own run comes.
    QCoreApplication::processEvents();
    EXPECT_EQ(block.html(), u"<pre>second</pre>"_s);
    EXPECT_FALSE(block.highlighted());
    ASSERT_TRUE(shows(u"<pre>"_s + kKeyword + u"second</span></pre>"_s));
}

TEST_F(CodeHighlightTest, ClosedBlockSeenBeforeShowsItsRunsAtOnce)
{
    block.setCode(u"done"_s);
    block.setClosed(true);
    ASSERT_TRUE(shows(u"<pre>"_s + kKeyword + u"done</span></pre>"_s));
    const int jobs = highlighter.jobsRun();
    CodeHighlight again; // a view made anew for the same block, e.g. scrolled back into sight
    again.setHighlighter(&highlighter);
    again.classBegin();
    again.setLanguage(u"python"_s);
    again.setCode(u"done"_s);
    again.setClosed(true);
    // No events are processed from here to the check: completing the block must find the cached
    // answer by itself, and the unchanged job count shows that nothing was highlighted again.
    again.componentComplete();
    EXPECT_EQ(again.html(), u"<pre>"_s + kKeyword + u"done</span></pre>"_s);
    EXPECT_EQ(highlighter.jobsRun(), jobs);
}

TEST_F(CodeHighlightTest, NoLanguageOrAFailureIsPlainText)
{
    block.setLanguage(QString());
    block.setCode(u"<x>"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(block.html(), u"<pre>&lt;x&gt;</pre>"_s);
    block.setLanguage(u"boom"_s);
    block.setClosed(true);
    // The html is the same before and after the failure, so it cannot tell when the answer has
    // come. The cache entry can, and it exists because the block is closed.
    ASSERT_TRUE(waitFor([&] { return highlighter.cached(u"boom"_s, u"<x>"_s).has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(block.html(), u"<pre>&lt;x&gt;</pre>"_s);
    EXPECT_FALSE(block.highlighted());
}

TEST_F(CodeHighlightTest, ThemeOfTheDocumentColoursTheRunsAndAChangeRedrawsThem)
{
    RillmarkDocument document;
    block.setDocument(&document);
    block.setCode(u"k"_s);
    ASSERT_TRUE(shows(u"<pre>"_s + kKeyword + u"k</span></pre>"_s));
    SyntaxTheme theme = SyntaxTheme::atomOneDark();
    // Colour 1, 2, 3 becomes #010203 and the last flag becomes the font weight of 700.
    theme.styles.insert(u"keyword"_s, {QColor(0x01, 0x02, 0x03), std::nullopt, false, true});
    document.setSyntaxTheme(theme);
    // Checked without waiting: the new theme is applied to the runs the block already has, within
    // the call that sets it.
    EXPECT_EQ(block.html(), u"<pre><span style=\"color:#010203;font-weight:700;\">k</span></pre>"_s);
}

} // namespace
