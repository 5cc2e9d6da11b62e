/*
 * Each setter compares, stores and then signals, so a listener that reads the slot back from
 * inside the signal already finds the new value. The take methods copy a slot, empty it through
 * its setter and return the copy, which makes a draft or a rating request usable once. reset
 * clears through the same setters, so its changes are announced too.
 */
#include "feature/chat/controller/workspace_slots.h"

#include <utility>

namespace osvara::chat {

void WorkspaceSlots::requestWorkComposerFocus()
{
    // A counter rather than a flag: a second request still changes the value and so notifies
    // again.
    ++_workComposerFocusRequest;
    emit workComposerFocusRequestChanged();
}

void WorkspaceSlots::setPendingMiniAppComposerDraft(const std::optional<PendingMiniAppComposerDraft> &draft)
{
    if (_pendingMiniAppComposerDraft == draft)
        return;
    _pendingMiniAppComposerDraft = draft;
    emit pendingMiniAppComposerDraftChanged();
}

std::optional<PendingMiniAppComposerDraft> WorkspaceSlots::takePendingMiniAppComposerDraft()
{
    // The copy has to come before the clear, which overwrites the member. Taking an empty slot
    // returns none and signals nothing.
    auto draft = _pendingMiniAppComposerDraft;
    setPendingMiniAppComposerDraft(std::nullopt);
    return draft;
}

void WorkspaceSlots::setDesktopFirstWorkDraft(const std::optional<QString> &text)
{
    if (_desktopFirstWorkDraft == text)
        return;
    _desktopFirstWorkDraft = text;
    emit desktopFirstWorkDraftChanged();
}

std::optional<QString> WorkspaceSlots::takeDesktopFirstWorkDraft()
{
    auto text = _desktopFirstWorkDraft;
    setDesktopFirstWorkDraft(std::nullopt);
    return text;
}

void WorkspaceSlots::setPendingAgentRatingPack(const std::optional<QString> &packId)
{
    if (_pendingAgentRatingPack == packId)
        return;
    _pendingAgentRatingPack = packId;
    emit pendingAgentRatingPackChanged();
}

std::optional<QString> WorkspaceSlots::takePendingAgentRatingPack()
{
    auto packId = _pendingAgentRatingPack;
    setPendingAgentRatingPack(std::nullopt);
    return packId;
}

void WorkspaceSlots::setSideBarOpen(bool open)
{
    if (_sideBarOpen == open)
        return;
    _sideBarOpen = open;
    emit sideBarOpenChanged();
}

void WorkspaceSlots::setDesktopGoalSelection(const std::optional<QString> &goalId)
{
    if (_desktopGoalSelection == goalId)
        return;
    _desktopGoalSelection = goalId;
    emit desktopGoalSelectionChanged();
}

void WorkspaceSlots::reset()
{
    // Listeners run between these steps and may still see old values in the later slots.
    setPendingMiniAppComposerDraft(std::nullopt);
    setDesktopFirstWorkDraft(std::nullopt);
    setPendingAgentRatingPack(std::nullopt);
    setSideBarOpen(false);
    setDesktopGoalSelection(std::nullopt);
}

} // namespace osvara::chat
