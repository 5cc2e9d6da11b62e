// The page's dialogs answer the attachment save flow: a request reaches the page as a signal, the
// page's answer completes it, and once the page is gone the platform answers "dismissed" again.
#include "feature/chat/controller/attachment_platform.h"
#include "feature/chat/view/attachment_dialog_bridge.h"
#include "wait.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

TEST(AttachmentDialogBridgeTest, SaveAndFolderQuestionsGoThroughThePage)
{
    // The platform is declared before the bridge in these tests, so at scope exit the bridge goes
    // first while its platform still exists. Here the bridge sits in a unique_ptr so that the test
    // can destroy it halfway through.
    DesktopAttachmentPlatform platform;
    auto bridge = std::make_unique<AttachmentDialogBridge>();
    bridge->setPlatform(&platform);
    // No QML engine builds the bridge here, so the test makes the completion call itself once the
    // platform is set.
    bridge->componentComplete();
    QSignalSpy saves(bridge.get(), &AttachmentDialogBridge::saveFileRequested);
    QSignalSpy folders(bridge.get(), &AttachmentDialogBridge::folderRequested);

    auto file = platform.chooseSaveFile(u"Save attachment"_s, u"report.pdf"_s);
    // The count is read with no event loop in between: the request has to reach the page before
    // chooseSaveFile returns.
    ASSERT_EQ(saves.count(), 1);
    EXPECT_EQ(saves.at(0).at(0).toString(), u"Save attachment"_s);
    EXPECT_EQ(saves.at(0).at(1).toUrl().fileName(), u"report.pdf"_s);
    EXPECT_TRUE(bridge->waiting());
    // The page answers with a URL, while the waiting future delivers a plain local path.
    bridge->chosen(QUrl::fromLocalFile(u"/tmp/out/report.pdf"_s));
    ASSERT_TRUE(file.isFinished());
    EXPECT_EQ(file.result(), std::optional<QString>(u"/tmp/out/report.pdf"_s));
    EXPECT_FALSE(bridge->waiting());

    auto folder = platform.chooseFolder();
    ASSERT_EQ(folders.count(), 1);
    bridge->dismissed();
    ASSERT_TRUE(folder.isFinished());
    EXPECT_EQ(folder.result(), std::nullopt);

    // a question left open when the page goes ends as dismissed, and later ones are not asked
    auto open = platform.chooseSaveFile(u"Save attachment"_s, u"a.txt"_s);
    // Destroying the bridge must itself complete the open future, which is why the next line
    // checks without waiting.
    bridge.reset();
    ASSERT_TRUE(open.isFinished());
    EXPECT_EQ(open.result(), std::nullopt);
    auto later = platform.chooseSaveFile(u"Save attachment"_s, u"b.txt"_s);
    // This answer comes from the platform with no page involved, and it may need the event loop to
    // arrive, hence the wait.
    ASSERT_TRUE(osvara::test::waitFor([&] { return later.isFinished(); }));
    EXPECT_EQ(later.result(), std::nullopt);
}

TEST(AttachmentDialogBridgeTest, ANonLocalAnswerCountsAsDismissed)
{
    DesktopAttachmentPlatform platform;
    AttachmentDialogBridge bridge;
    bridge.setPlatform(&platform);
    bridge.componentComplete();
    auto file = platform.chooseSaveFile(u"Save attachment"_s, u"x.bin"_s);
    // A web address names no local file. The future still has to finish, with nullopt, or the save
    // flow would hang on an answer it cannot use.
    bridge.chosen(QUrl(u"https://example.com/x.bin"_s));
    ASSERT_TRUE(file.isFinished());
    EXPECT_EQ(file.result(), std::nullopt);
}

// A home folder of the test's own, with or without its download folder.
class ProposedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        // The environment belongs to the whole process, so both values are kept here and put back
        // in TearDown for the tests that follow.
        _savedHome = qgetenv("HOME");
        _savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", _home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", _home.filePath(u".config"_s).toUtf8()); // no user-dirs file: ~/Downloads
    }
    void TearDown() override
    {
        qputenv("HOME", _savedHome);
        // qgetenv gives a null array for a variable that was not set. Writing that back would
        // leave an empty variable behind, so it is removed instead.
        if (_savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", _savedConfig);
    }
    QTemporaryDir _home;
    QByteArray _savedHome;
    QByteArray _savedConfig;
};

TEST_F(ProposedFolder, TheHomeFolderWhileTheDownloadFolderIsMissing)
{
    // Comparing QDir objects rather than strings keeps the spelling of a path, such as a trailing
    // slash, out of the result.
    EXPECT_EQ(QDir(AttachmentDialogBridge::proposedFolder()), QDir(_home.path()));
    EXPECT_EQ(AttachmentDialogBridge::proposedLocation(u"report.pdf"_s),
              QUrl::fromLocalFile(QDir(_home.path()).filePath(u"report.pdf"_s)));
    EXPECT_FALSE(QDir(_home.filePath(u"Downloads"_s)).exists()); // nothing made

    // the question the page gets proposes the same place
    DesktopAttachmentPlatform platform;
    AttachmentDialogBridge bridge;
    bridge.setPlatform(&platform);
    bridge.componentComplete();
    QSignalSpy saves(&bridge, &AttachmentDialogBridge::saveFileRequested);
    auto file = platform.chooseSaveFile(u"Save attachment"_s, u"report.pdf"_s);
    ASSERT_EQ(saves.count(), 1);
    EXPECT_EQ(QFileInfo(saves.at(0).at(1).toUrl().toLocalFile()).dir(), QDir(_home.path()));
    bridge.dismissed();
}

TEST_F(ProposedFolder, TheDownloadFolderOnceItExists)
{
    ASSERT_TRUE(QDir(_home.path()).mkdir(u"Downloads"_s));
    EXPECT_EQ(QDir(AttachmentDialogBridge::proposedFolder()), QDir(_home.filePath(u"Downloads"_s)));
    // The space in the name checks the round trip through the URL: it must come back as a space,
    // not as an escape.
    EXPECT_EQ(AttachmentDialogBridge::proposedLocation(u"a b.txt"_s).toLocalFile(),
              QDir(_home.filePath(u"Downloads"_s)).filePath(u"a b.txt"_s));
}

} // namespace
