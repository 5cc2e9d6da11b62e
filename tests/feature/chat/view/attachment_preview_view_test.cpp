// A file pill over a coordinator of the test's own, with the page's preview host, text page and
// dialog: a text file opens the page and keeps the pill busy until it closes, a text/plain file
// without a text extension opens the page too, JSON shows re-indented, and a file that cannot be
// previewed opens the dialog whose "Share" puts the file on the clipboard as a file list.
#include "core/toast/qent_toast.h"
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "feature/chat/controller/attachment/attachment_entry_value.h"
#include "feature/chat/controller/attachment/attachment_services.h"
#include "feature/chat/controller/attachment_platform.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/view/attachment_preview_host.h"
#include "qml_test.h"
#include "wait.h"

#include <QClipboard>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickTextDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Puts a real coordinator and desktop platform behind the pill's services, so a tap runs the whole
// flow from QML to clipboard or toast. Tests create a file with makeFile, load it with loadPill,
// and then look items up by object name. The preview lasts as long as its page or dialog, which is
// what the pill's busy property shows.
class AttachmentPreviewViewTest : public osvara::test::QmlTest {
protected:
    void SetUp() override
    {
        osvara::test::QmlTest::SetUp();
        // The service functions capture the fixture and call its coordinator member, so they may
        // be called only while the fixture is alive.
        AttachmentViewServices s;
        s.preview = [this](QObject *context, const QString &locator, const std::optional<QString> &name,
                           const std::optional<QString> &mime) {
            return coordinator.preview(context, locator, name, mime);
        };
        s.save = [this](const QString &locator, const std::optional<QString> &name) {
            // The coordinator's future carries a bool, while the service promises core::Done; the
            // continuation drops the value to fit the two together.
            return coordinator.save(locator, name).then(nullptr, [](const bool &) { return core::Done{}; });
        };
        s.shareMany = [this](QObject *context, const QStringList &locators) {
            return coordinator.shareMany(context, locators).then(nullptr, [](const bool &) {
                return core::Done{};
            });
        };
        AttachmentServices::provide(&engine(), std::make_shared<const AttachmentViewServices>(std::move(s)));
        // The queue is one instance for the whole process. It is emptied before the overlay is
        // attached so that a toast from an earlier test cannot be taken for one of this test's.
        core::SnackbarQueue::instance().reset();
        core::SnackbarQueue::instance().attachOverlay(&overlay);
    }
    void TearDown() override
    {
        core::SnackbarQueue::instance().reset();
        core::SnackbarQueue::instance().detachOverlay(&overlay);
        osvara::test::QmlTest::TearDown();
    }

    // Writes the content into the temporary folder, registers the path with the coordinator as an
    // allowed local file, and returns it. The QFile closes when the function returns, so the bytes
    // are on disk before a test uses the path.
    QString makeFile(const QString &name, const QByteArray &content)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        coordinator.allowLocalFile(f.fileName());
        return f.fileName();
    }

    // A pill for a local file with the name and type a message would give it.
    QQuickItem *loadPill(const QString &path, const QString &mimeType = {}, bool withToasts = false)
    {
        // The file's path doubles as the entry's locator. An empty mimeType leaves the field
        // unset, as for a message that names no type; the dialog for itinerary.pdf still shows
        // application/pdf in that case.
        ChatAttachmentPayloadDto item;
        item.fileName = QFileInfo(path).fileName();
        if (!mimeType.isEmpty())
            item.mimeType = mimeType;
        const QVariant entry = QVariant::fromValue(AttachmentEntryValue(AttachmentEntry{path, item, 0}));
        // The overlay is added only on request. The other tests read toasts from the queue and
        // need none drawn over their pictures.
        const QByteArray toasts = withToasts ? " SnackbarOverlay { anchors.fill: parent; z: 1000 }\n" : "";
        QQuickItem *root =
            load("import QtQuick\nimport Osvara.Chat\nimport Osvara.Shared\nRectangle {\n id: root\n"
                 " color: '#111216'\n required property var entryValue\n"
                 " MessageFilePill { objectName: 'pill'; x: 20; y: 20; width: 400;"
                 " entry: root.entryValue }\n"
                 " AttachmentPreviewHost { id: host; objectName: 'host' }\n"
                 " AttachmentTextPreviewPage { host: host }\n"
                 " AttachmentUnsupportedDialog { host: host }\n" +
                     toasts + "}",
                 {{u"entryValue"_s, entry}}, {900, 640});
        if (!root)
            return nullptr;
        // The host is created by QML without a coordinator, so it is set here, before a test can
        // tap the pill.
        host()->setCoordinator(&coordinator);
        return root;
    }
    AttachmentPreviewHost *host() const { return find<AttachmentPreviewHost>(u"host"_s); }
    bool busy() const { return find(u"pill"_s)->property("busy").toBool(); }
    // Several items can carry one object name, so the first that is visible and has a width is
    // taken. Null means that nothing of that name is on screen, which the tests also use to see
    // that a page or dialog has closed.
    QQuickItem *shown(const QString &objectName) const
    {
        for (QQuickItem *item : all(objectName))
            if (item->isVisible() && item->width() > 0)
                return item;
        return nullptr;
    }
    // Sends a real mouse click to the window at the item's centre, so whatever lies on top there
    // receives it. The assertion leaves this helper alone on a null item; the calling test is
    // marked failed but goes on.
    void click(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, centre.toPoint());
    }
    void tapPill() { click(find(u"pill"_s)); }
    static bool copiedUrls()
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        // The clipboard may have no data object at all, for example after being cleared, so the
        // pointer is tested first.
        return data && data->hasUrls();
    }
    // The text the page shows, as the user reads (and copies) it.
    static QString shownText(QQuickItem *body)
    {
        auto *document = body->property("textDocument").value<QQuickTextDocument *>();
        QString text = document ? document->textDocument()->toPlainText() : QString();
        // Both Unicode separators become newlines so that expected texts can be written as
        // ordinary strings. A body without a document gives an empty text.
        return text.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    }
    // Saves a picture of the window under chat_fixtures in the working directory; mkpath also
    // succeeds when the folder is already there.
    void save(const QString &name)
    {
        QDir().mkpath(u"chat_fixtures"_s);
        EXPECT_TRUE(screenshot(u"chat_fixtures/"_s + name));
    }
    QString toast() const
    {
        auto *current = core::SnackbarQueue::instance().current();
        // An empty string stands for "no toast", so a test can wait until the text is no longer
        // empty.
        return current ? current->view().messageText.text : QString();
    }

    QTemporaryDir dir;
    // Must stay above the coordinator, whose initialiser uses it: members are built in the order
    // they are declared.
    std::shared_ptr<DesktopAttachmentPlatform> platform = std::make_shared<DesktopAttachmentPlatform>();
    AttachmentPreviewCoordinator coordinator{platform, [] { return nullptr; }};
    QObject overlay;
};

TEST_F(AttachmentPreviewViewTest, ATextFileOpensThePageAndThePillStaysBusyUntilItCloses)
{
    const QString path = makeFile(u"notes.txt"_s, "first line\nsecond line");
    ASSERT_NE(loadPill(path), nullptr);
    tapPill();
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"textPreviewBody"_s) != nullptr; }));
    EXPECT_EQ(shown(u"textPreviewTitle"_s)->property("text").toString(), u"notes.txt"_s);
    QQuickItem *body = shown(u"textPreviewBody"_s);
    EXPECT_EQ(shownText(body), u"first line\nsecond line"_s);
    EXPECT_EQ(body->property("font").value<QFont>().pixelSize(), 13);
    auto *document = body->property("textDocument").value<QQuickTextDocument *>();
    ASSERT_NE(document, nullptr);
    // The first and the last block are both read, so a line height given to the opening block
    // alone would not pass on a text of several blocks.
    EXPECT_EQ(document->textDocument()->firstBlock().blockFormat().lineHeight(), 155);
    EXPECT_EQ(document->textDocument()->lastBlock().blockFormat().lineHeight(), 155);
    // Open for a while: the pill still spins.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Busy ends with the preview, not with the opening of the page, so it has to survive these
    // rounds of the event loop.
    EXPECT_TRUE(busy());
    // "Share file" copies the file itself, the page staying open.
    QGuiApplication::clipboard()->clear();
    // The clipboard was cleared just before, so URLs found from here on come from this click and
    // not from an earlier test.
    click(shown(u"textPreviewShare"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return copiedUrls(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(busy());
    click(shown(u"textPreviewClose"_s));
    // Closing the page completes the preview's future, and that in turn frees the pill. It arrives
    // through the event loop, hence the wait.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !busy(); }));
    EXPECT_EQ(shown(u"textPreviewBody"_s), nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The page covers the window from the popup layer; a toast shown meanwhile ("Share file"'s, a
// finished task's) is drawn over the page and answers a tap, and the page still takes its own.
TEST_F(AttachmentPreviewViewTest, AToastShownOverThePageLiesAboveItAndAnswersATap)
{
    const QString path = makeFile(u"notes.txt"_s, "first line\nsecond line");
    ASSERT_NE(loadPill(path, {}, true), nullptr);
    tapPill();
    // The page is a popup and not an item, so it is looked up as a plain QObject.
    auto *page = find<QObject>(u"attachmentTextPreview"_s);
    ASSERT_NE(page, nullptr);
    // The property turns true once the opening transition has ended. The colour comparisons below
    // need a page that fully covers the window.
    ASSERT_TRUE(osvara::test::waitFor([&] { return page->property("opened").toBool(); }));
    const QColor pageColour =
        page->property("background").value<QQuickItem *>()->property("color").value<QColor>();

    // The toast's box, once it has slid fully in; and the colour drawn at a point of it.
    const auto settledBox = [this] {
        QQuickItem *box = nullptr;
        const bool settled = osvara::test::waitFor([&] {
            auto *current = core::SnackbarQueue::instance().current();
            // The box has arrived when its scene position equals its own y, that is, when no item
            // around it adds a vertical offset any more. The lookup is repeated on every poll
            // because the box may not exist yet; if it never settles, the result is null.
            box = shown(u"snackbarBox"_s);
            return current && current->isOpen() && box && box->height() > 0 &&
                   qAbs(box->mapToScene(QPointF(0, 0)).y() - box->y()) < 0.5;
        });
        return settled ? box : nullptr;
    };
    const auto drawnAt = [this](QPointF scenePoint) {
        const QImage frame = window().grabWindow();
        // The grabbed image is in device pixels and the point in scene units. At a ratio of 2, the
        // scene point (450, 30) is read at pixel (900, 60).
        const qreal ratio = frame.devicePixelRatio();
        return frame.pixelColor(QPoint(qRound(scenePoint.x() * ratio), qRound(scenePoint.y() * ratio)));
    };

    click(shown(u"textPreviewShare"_s));
    QQuickItem *box = settledBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(toast(), u"1 file copied. Paste into a file manager, mail or chat app to share."_s);
    const QColor boxColour = box->property("color").value<QColor>();
    // If the two colours were equal, the pixel check below could not tell which of them lies on
    // top, so this is a precondition of the test.
    ASSERT_NE(boxColour.rgb(), pageColour.rgb());
    // Inside the box, clear of its rounded corners, border and text.
    const QPointF inside = box->mapToScene(QPointF(box->width() / 2, 3));
    EXPECT_NE(drawnAt(inside).rgb(), pageColour.rgb()) << "the toast lies under the page";

    // The first toast has to leave the queue before the second is raised, or settledBox could
    // return the old box and the click would go to the wrong toast.
    core::SnackbarQueue::instance().current()->close();
    ASSERT_TRUE(osvara::test::waitFor([] { return core::SnackbarQueue::instance().current() == nullptr; }));
    int viewed = 0;
    // The callback counts, rather than sets a flag, so that one tap can be seen to run it once.
    core::QentToast::showTaskResult(u"Your scheduled task finished."_s, [&viewed] { ++viewed; });
    box = settledBox();
    ASSERT_NE(box, nullptr);
    click(box);
    EXPECT_TRUE(osvara::test::waitFor([&] { return viewed == 1; }));
    // The tap belongs to the toast: had it gone through to the page or its barrier, the page could
    // have closed.
    EXPECT_TRUE(page->property("opened").toBool());

    // The toast takes no keys: Escape still closes the page.
    QTest::keyClick(&window(), Qt::Key_Escape);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !busy(); }));
    EXPECT_FALSE(page->property("opened").toBool());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(AttachmentPreviewViewTest, ATextPlainFileWithoutATextExtensionOpensThePage)
{
    // The .dat extension says nothing about text, so the type passed as the message's own has to
    // decide.
    ASSERT_NE(loadPill(makeFile(u"export.dat"_s, "a,b\n1,2"), u"text/plain"_s), nullptr);
    tapPill();
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"textPreviewBody"_s) != nullptr; }));
    EXPECT_EQ(shownText(shown(u"textPreviewBody"_s)), u"a,b\n1,2"_s);
    // The dialog's state is checked too, so that a page opened together with the "cannot be
    // previewed" dialog would fail.
    EXPECT_FALSE(host()->state().unsupportedOpen());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// One file and the text expected for it, both as raw bytes so that a case can hold invalid UTF-8.
// The content is taken as a C string and ends at its first zero byte. The last field names the
// saved picture.
struct PageCase {
    const char *name;
    const char *content;
    const char *shown;
    const char *picture;
};

// Joins the fixture with the case parameter, so each case gets a window, a folder and a
// coordinator of its own.
class TextPages : public AttachmentPreviewViewTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(TextPages, ShowTheFileAsTheUserReadsIt)
{
    const PageCase &c = GetParam();
    ASSERT_NE(loadPill(makeFile(QString::fromUtf8(c.name), c.content)), nullptr);
    tapPill();
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"textPreviewBody"_s) != nullptr; }));
    // Compares what the document holds after loading, so re-indenting and the replacement of bad
    // bytes are both covered by one check.
    EXPECT_EQ(shownText(shown(u"textPreviewBody"_s)), QString::fromUtf8(c.shown));
    save(QString::fromUtf8(c.picture));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The JSON case expects two spaces per level. The CSV stays as it is, and so does JSON that does
// not parse: {"a": is shown raw instead of failing. In latin1.txt the byte E9 followed by a space
// is not valid UTF-8, so one replacement character (EF BF BD) stands in its place. The cases are
// named by index, 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    Files, TextPages,
    ::testing::Values(PageCase{"fares.json", R"({"train":{"price":40,"stops":["Lyon","Dijon"]}})",
                               "{\n  \"train\": {\n    \"price\": 40,\n    \"stops\": [\n      \"Lyon\",\n"
                               "      \"Dijon\"\n    ]\n  }\n}",
                               "attachment_text_page_json.png"},
                      PageCase{"fares.csv", "option,price\ntrain,40\nbus,25",
                               "option,price\ntrain,40\nbus,25", "attachment_text_page_csv.png"},
                      PageCase{"broken.json", "{\"a\": ", "{\"a\": ", "attachment_text_page_raw_json.png"},
                      PageCase{"latin1.txt", "caf\xe9 ok", "caf\xef\xbf\xbd ok",
                               "attachment_text_page_invalid_utf8.png"}),
    [](const auto &p) { return std::to_string(p.index); });

TEST_F(AttachmentPreviewViewTest, AFileThatCannotBePreviewedOpensTheDialogWhoseShareCopiesItsFileList)
{
    // The content is only a PDF header: the flow has to turn to the dialog without needing a
    // readable document.
    const QString path = makeFile(u"itinerary.pdf"_s, "%PDF-1.4");
    ASSERT_NE(loadPill(path), nullptr);
    tapPill();
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"unsupportedMessage"_s) != nullptr; }));
    EXPECT_EQ(
        shown(u"unsupportedMessage"_s)->property("text").toString(),
        u"This file cannot be previewed here. You can save it to your computer or share it with another app."_s);
    EXPECT_EQ(shown(u"unsupportedName"_s)->property("text").toString(), u"itinerary.pdf"_s);
    EXPECT_EQ(shown(u"unsupportedType"_s)->property("text").toString(), u"application/pdf"_s);
    EXPECT_EQ(shown(u"unsupportedShare"_s)->property("text").toString(), u"Share"_s);
    EXPECT_EQ(shown(u"unsupportedSave"_s)->property("text").toString(), u"Save"_s);
    // The window is 900 wide, so a dialog that simply followed the window would exceed this limit.
    EXPECT_LE(find<QObject>(u"attachmentUnsupportedDialog"_s)->property("width").toReal(), 480);
    // "Share" lies right of nothing but "Save", at the end.
    EXPECT_LT(shown(u"unsupportedShare"_s)->mapToScene({0, 0}).x(),
              shown(u"unsupportedSave"_s)->mapToScene({0, 0}).x());
    save(u"attachment_unsupported_dialog.png"_s);
    // The pill stays busy for the dialog as it does for the text page: the preview is not over
    // until the user has chosen.
    EXPECT_TRUE(busy());

    QGuiApplication::clipboard()->clear();
    click(shown(u"unsupportedShare"_s));
    // Unlike on the text page, sharing here also closes the dialog, so the pill is free again
    // without another click.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !busy(); }));
    EXPECT_EQ(shown(u"unsupportedMessage"_s), nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return copiedUrls(); }));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    // File managers of the GNOME family read this format: the word "copy" on the first line, then
    // the file's encoded URL. Without it they could not tell a copy from a cut.
    EXPECT_EQ(data->data(u"x-special/gnome-copied-files"_s),
              "copy\n" + QUrl::fromLocalFile(path).toEncoded());
    // Programs that paste only text get the plain path.
    EXPECT_EQ(data->text(), path);
    // The toast may come after the clipboard is filled, so it is waited for on its own.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), DesktopAttachmentPlatform::copiedMessage(1));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(AttachmentPreviewViewTest, ASharedFileThatWasDeletedMeanwhileFailsTheShare)
{
    const QString path = makeFile(u"gone.zip"_s, "PK");
    ASSERT_NE(loadPill(path), nullptr);
    tapPill();
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"unsupportedShare"_s) != nullptr; }));
    // The file is removed after the dialog is up. The preview has therefore succeeded, and what
    // fails is the share, which must look at the disk again when it is asked.
    QFile::remove(path);
    click(shown(u"unsupportedShare"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !toast().isEmpty(); }));
    // The failure has to reach the user as a toast; a dialog that just closed would look like a
    // successful share.
    EXPECT_EQ(toast(), u"Could not prepare files to share."_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

} // namespace
