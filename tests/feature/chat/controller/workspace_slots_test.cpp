/*
 * Checks the slots that hand a value from one part of the workspace to another: a set value waits
 * until it is taken or reset, and a change signal goes out only when the content differs. The
 * focus request is a rising counter instead.
 */
#include "feature/chat/controller/workspace_slots.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::chat::PendingMiniAppComposerDraft;
using osvara::chat::WorkspaceSlots;

namespace {

TEST(WorkspaceSlotsTest, TakingEmptiesTheSlotAndAnnouncesOnlyChanges)
{
    WorkspaceSlots shared;
    QSignalSpy drafts(&shared, &WorkspaceSlots::pendingMiniAppComposerDraftChanged);
    const PendingMiniAppComposerDraft draft{{u"pack-1"_s, u"Planner"_s, {}}, {}};
    shared.setPendingMiniAppComposerDraft(draft);
    shared.setPendingMiniAppComposerDraft(draft);
    EXPECT_EQ(drafts.count(), 1);
    EXPECT_EQ(shared.takePendingMiniAppComposerDraft(), draft);
    EXPECT_FALSE(shared.pendingMiniAppComposerDraft().has_value());
    EXPECT_FALSE(shared.takePendingMiniAppComposerDraft().has_value());
    // Two signals in all: the first set and the first take. The repeated equal set and the take
    // from an empty slot add none.
    EXPECT_EQ(drafts.count(), 2);

    shared.setPendingAgentRatingPack(u"pack-1"_s);
    EXPECT_EQ(shared.takePendingAgentRatingPack(), u"pack-1"_s);
    EXPECT_FALSE(shared.pendingAgentRatingPack().has_value());
}

TEST(WorkspaceSlotsTest, ResetClearsTheValuesButTheFocusCounterKeepsRising)
{
    WorkspaceSlots shared;
    shared.requestWorkComposerFocus();
    shared.requestWorkComposerFocus();
    shared.setDesktopFirstWorkDraft(u"Plan my week"_s);
    shared.setSideBarOpen(true);
    shared.setPendingAgentRatingPack(u"pack-2"_s);

    shared.reset();

    // Going back to 0 would let a later request repeat a number already seen.
    EXPECT_EQ(shared.workComposerFocusRequest(), 2);
    EXPECT_FALSE(shared.desktopFirstWorkDraft().has_value());
    EXPECT_FALSE(shared.pendingAgentRatingPack().has_value());
    EXPECT_FALSE(shared.sideBarOpen());
    shared.requestWorkComposerFocus();
    EXPECT_EQ(shared.workComposerFocusRequest(), 3);
}

} // namespace
