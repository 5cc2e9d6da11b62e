// Sharing a milestone: the picture goes into a temporary folder that is gone after the share
// dialog, after a failure and after the sheet closed while the picture was made; a second tap
// while sharing opens nothing more; a failure says so for four seconds.
#include "fake_scheduler.h"
#include "feature/journey/view/journey_milestone_sheet_controller.h"
#include "wait.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::journey;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;

namespace {

// Runs the milestone sheet's controller with its outside services replaced: the capture is a
// promise the test resolves by hand, the save dialog answers at once, and time moves only through
// the fake clock. Each test calls share() and then decides when and how the picture arrives, which
// lets it close the sheet or tap again in between. The sheet's folders and the saved copy both
// land under one temporary root, so leftovers can be counted there.
class MilestoneShare : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The window's content item is the parent, so the card sits in a window and is deleted
        // with it; the raw pointer owns nothing.
        card = new QQuickItem(window.contentItem());
        card->setSize({200, 100});
    }

    std::unique_ptr<JourneyMilestoneSheetController> sheet(int threshold = 7)
    {
        JourneyMilestoneSheetController::Services s;
        s.capture = [this](QQuickItem *, const QSize &pixels) {
            ++captures;
            sizes << pixels;
            // Each capture adds its own promise, so captured.at(0) belongs to the first share()
            // that got this far.
            captured.emplace_back();
            return captured.back().future();
        };
        s.copyImage = [this](const QImage &image) { copied = image; };
        s.chooseSaveFile = [this](const QString &, const QString &name) {
            proposed = name;
            return core::Future<std::optional<QString>>::ready(root.filePath(u"saved.png"_s));
        };
        s.scheduler = &clock;
        s.temporaryRoot = root.path();
        return std::make_unique<JourneyMilestoneSheetController>(
            JourneyMilestone{u"m"_s, QDate(2026, 3, 1), u"t"_s, threshold}, std::move(s));
    }

    // Counts only directories with the sheet's prefix, so saved.png in the same root does not
    // disturb the result.
    QStringList folders() const
    {
        return QDir(root.path()).entryList({u"osvara-celebration-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    static QImage picture()
    {
        QImage image(600, 300, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        return image;
    }

    QTemporaryDir root;
    QQuickWindow window;
    QQuickItem *card = nullptr;
    test::FakeScheduler clock;
    int captures = 0;
    QList<QSize> sizes;
    std::vector<core::Promise<core::Expected<QImage, QString>>> captured;
    QImage copied;
    QString proposed;
};

TEST_F(MilestoneShare, ThePictureIsWrittenAtThreeTimesAndItsFolderGoesWithTheDialog)
{
    auto s = sheet(30);
    EXPECT_EQ(s->title(), u"30 consecutive days"_s);
    // 1 March 2026 is the earned day and the first label is 23 February, six days earlier, which
    // fits a row of seven days ending on the earned one.
    EXPECT_EQ(s->dayLabels().value(0), u"23 2: worked"_s);
    s->share(card);
    s->share(card);
    EXPECT_EQ(captures, 1) << "a second tap while sharing does nothing";
    // The card is 200 by 100, so three times its size is 600 by 300.
    EXPECT_EQ(sizes.value(0), QSize(600, 300));
    captured.at(0).resolve(picture());
    ASSERT_TRUE(waitFor([&] { return s->shareDialogOpen(); }));
    EXPECT_TRUE(s->sharing());
    ASSERT_EQ(folders().size(), 1);
    EXPECT_TRUE(s->imagePath().endsWith(u"/osvara-30-days.png"_s));
    EXPECT_TRUE(QFile::exists(s->imagePath()));
    s->copyImage();
    EXPECT_EQ(copied.size(), QSize(600, 300));
    s->saveCopy();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(root.filePath(u"saved.png"_s)); }));
    EXPECT_EQ(proposed, u"osvara-30-days.png"_s);
    s->closeShareDialog();
    // Only the sheet's folder goes. Copying and saving come before the close because the picture's
    // file lives in that folder.
    EXPECT_TRUE(folders().isEmpty());
    EXPECT_FALSE(s->sharing());
    EXPECT_TRUE(s->error().isEmpty());
}

TEST_F(MilestoneShare, ClosingTheSheetWhileThePictureIsMadeLeavesNoFolderAndNoDialog)
{
    auto s = sheet();
    s->share(card);
    s->sheetClosed();
    // The picture arrives after the close, so the controller must drop a good result; sharing ends
    // only once it has come.
    captured.at(0).resolve(picture());
    ASSERT_TRUE(waitFor([&] { return !s->sharing(); }));
    EXPECT_FALSE(s->shareDialogOpen());
    EXPECT_TRUE(folders().isEmpty());
    EXPECT_TRUE(s->error().isEmpty());
}

TEST_F(MilestoneShare, AFailureSaysSoForFourSecondsAndLeavesNoFolder)
{
    auto s = sheet();
    s->share(card);
    // The promise succeeds but holds a null image, which has to count as a failure just like an
    // error would.
    captured.at(0).resolve(QImage());
    ASSERT_TRUE(waitFor([&] { return !s->sharing(); }));
    EXPECT_EQ(s->error(), u"Couldn\u2019t share this moment. Try again."_s);
    EXPECT_TRUE(folders().isEmpty());
    // The two steps pin the limit: the message still stands at 3999 ms and is gone at 4000.
    clock.advance(3999);
    EXPECT_FALSE(s->error().isEmpty());
    clock.advance(1);
    EXPECT_TRUE(s->error().isEmpty());

    // A card that is not laid out fails at once, without a capture.
    QQuickItem loose;
    // This item has no window and no size. The capture count stays at 1, left from the first
    // share, and the error is set with no wait.
    s->share(&loose);
    EXPECT_FALSE(s->sharing());
    EXPECT_EQ(captures, 1);
    EXPECT_FALSE(s->error().isEmpty());
}

TEST_F(MilestoneShare, AnEarnedDayThatIsNoDateLeavesTheRowOut)
{
    // Empty services are enough here, because neither the labels nor the title calls one. The
    // title depends on the threshold alone, so it survives the invalid date.
    JourneyMilestoneSheetController s(JourneyMilestone{u"m"_s, QDate(), u"t"_s, 7}, {});
    EXPECT_TRUE(s.dayLabels().isEmpty());
    EXPECT_EQ(s.title(), u"7 consecutive days"_s);
}

} // namespace
