// The page's dialogs answer the attachment save flow: a request reaches the page as a signal, the
// page's answer completes it, and once the page is gone the platform answers "dismissed" again.
#include "feature/chat/controller/attachment_platform.h"
#include "feature/chat/scaffold/attachment_dialog_bridge.h"
#include "wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

TEST(AttachmentDialogBridgeTest, SaveAndFolderQuestionsGoThroughThePage)
{
    DesktopAttachmentPlatform platform;
    auto bridge = std::make_unique<AttachmentDialogBridge>();
    bridge->setPlatform(&platform);
    bridge->componentComplete();
    QSignalSpy saves(bridge.get(), &AttachmentDialogBridge::saveFileRequested);
    QSignalSpy folders(bridge.get(), &AttachmentDialogBridge::folderRequested);

    auto file = platform.chooseSaveFile(u"Save attachment"_s, u"report.pdf"_s);
    ASSERT_EQ(saves.count(), 1);
    EXPECT_EQ(saves.at(0).at(0).toString(), u"Save attachment"_s);
    EXPECT_EQ(saves.at(0).at(1).toUrl().fileName(), u"report.pdf"_s);
    EXPECT_TRUE(bridge->waiting());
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
    bridge.reset();
    ASSERT_TRUE(open.isFinished());
    EXPECT_EQ(open.result(), std::nullopt);
    auto later = platform.chooseSaveFile(u"Save attachment"_s, u"b.txt"_s);
    ASSERT_TRUE(test::waitFor([&] { return later.isFinished(); }));
    EXPECT_EQ(later.result(), std::nullopt);
}

TEST(AttachmentDialogBridgeTest, ANonLocalAnswerCountsAsDismissed)
{
    DesktopAttachmentPlatform platform;
    AttachmentDialogBridge bridge;
    bridge.setPlatform(&platform);
    bridge.componentComplete();
    auto file = platform.chooseSaveFile(u"Save attachment"_s, u"x.bin"_s);
    bridge.chosen(QUrl(u"https://example.com/x.bin"_s));
    ASSERT_TRUE(file.isFinished());
    EXPECT_EQ(file.result(), std::nullopt);
}

} // namespace
