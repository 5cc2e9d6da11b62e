// Opening a support contact: the mail link reaches the opener as "mailto", the web rows as https,
// and a link the desktop refuses shows the error toast once per press.
#include "core/toast/snackbar_controller.h"
#include "core/toast/snackbar_queue.h"
#include "feature/profile/controller/contact_support_logic.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::profile;
using namespace Qt::StringLiterals;

namespace {

// Records the link before giving the reply, so a refused link is kept as well. Setting answer to
// false plays a desktop that will not open it.
struct RecordingOpener : UrlOpener {
    bool answer = true;
    QList<QUrl> opened;
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return answer;
    }
};

class ContactSupportLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue is one instance shared by the whole process, so it is emptied before and after
        // each test to keep toasts from being counted in the next.
        queue().reset();
        queue().attachOverlay(&overlay);
        ContactSupportLogic::provideOpener(opener);
    }
    void TearDown() override
    {
        // The opener is set on the class and would otherwise outlast this test. The overlay is
        // detached below while it still exists.
        ContactSupportLogic::provideOpener(nullptr);
        queue().reset();
        queue().detachOverlay(&overlay);
    }
    static core::SnackbarQueue &queue() { return core::SnackbarQueue::instance(); }

    QObject overlay;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    ContactSupportLogic logic;
};

TEST_F(ContactSupportLogicTest, EachRowOpensItsOwnLink)
{
    EXPECT_TRUE(logic.open(ContactSupportLogic::Contact::SupportEmail));
    EXPECT_TRUE(logic.open(ContactSupportLogic::Contact::SupportPage));
    EXPECT_TRUE(logic.open(ContactSupportLogic::Contact::X));
    EXPECT_TRUE(logic.open(ContactSupportLogic::Contact::Instagram));
    ASSERT_EQ(opener->opened.size(), 4);
    EXPECT_EQ(opener->opened[0].scheme(), u"mailto"_s);
    EXPECT_EQ(opener->opened[0].path(), logic.supportEmail());
    EXPECT_EQ(opener->opened[1].toString(), logic.supportPage());
    EXPECT_EQ(opener->opened[2].scheme(), u"https"_s);
    // x() and instagram() hold the address without a scheme, which opening adds, while
    // supportPage() is already complete.
    EXPECT_EQ(opener->opened[2].toString(), u"https://"_s + logic.x());
    EXPECT_EQ(opener->opened[3].toString(), u"https://"_s + logic.instagram());
    EXPECT_EQ(queue().pending(), 0u);
}

TEST_F(ContactSupportLogicTest, ARefusedLinkShowsTheToastOncePerPress)
{
    opener->answer = false;
    EXPECT_FALSE(logic.open(ContactSupportLogic::Contact::SupportEmail));
    ASSERT_NE(queue().current(), nullptr);
    EXPECT_EQ(queue().current()->view().messageText.text, u"Could not open this contact link."_s);
    EXPECT_EQ(queue().current()->view().titleText.text, u"Error"_s);
    EXPECT_EQ(queue().pending(), 1u);
    EXPECT_FALSE(logic.open(ContactSupportLogic::Contact::X));
    // pending() includes the toast on show, so it was 1 after the first press. The second press
    // adds another, even though the first is still there.
    EXPECT_EQ(queue().pending(), 2u);
}

} // namespace
