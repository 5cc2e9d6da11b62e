#pragma once
// WorkspaceSlots: the small shared values the shell, the chat page, the composer and onboarding
// hand to each other (focus requests, drafts to prefill, the agent to rate, the sidebar's state).
// One per application; each setter announces only a real change. UI thread only.
#include "feature/chat/model/selected_mini_app.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::chat {

// A request to prefill the composer: the agent to preselect and the text.
struct PendingMiniAppComposerDraft {
    SelectedMiniApp miniApp{};
    QString text{};

    bool operator==(const PendingMiniAppComposerDraft &) const = default;
};

class WorkspaceSlots : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
    Q_PROPERTY(
        int workComposerFocusRequest READ workComposerFocusRequest NOTIFY workComposerFocusRequestChanged)
    Q_PROPERTY(bool sideBarOpen READ sideBarOpen WRITE setSideBarOpen NOTIFY sideBarOpenChanged)
public:
    explicit WorkspaceSlots(QObject *parent = nullptr) : QObject(parent) {}

    // Starts at 0; each increase asks the Work composer to take the keyboard focus.
    int workComposerFocusRequest() const { return _workComposerFocusRequest; }
    Q_INVOKABLE void requestWorkComposerFocus();

    const std::optional<PendingMiniAppComposerDraft> &pendingMiniAppComposerDraft() const
    {
        return _pendingMiniAppComposerDraft;
    }
    void setPendingMiniAppComposerDraft(const std::optional<PendingMiniAppComposerDraft> &draft);
    // The draft, leaving the slot empty.
    std::optional<PendingMiniAppComposerDraft> takePendingMiniAppComposerDraft();

    // The text the composer of the first desktop work starts with.
    const std::optional<QString> &desktopFirstWorkDraft() const { return _desktopFirstWorkDraft; }
    void setDesktopFirstWorkDraft(const std::optional<QString> &text);
    std::optional<QString> takeDesktopFirstWorkDraft();

    // The pack whose agent the user is asked to rate once the assistant's turn ends.
    const std::optional<QString> &pendingAgentRatingPack() const { return _pendingAgentRatingPack; }
    void setPendingAgentRatingPack(const std::optional<QString> &packId);
    std::optional<QString> takePendingAgentRatingPack();

    bool sideBarOpen() const { return _sideBarOpen; }
    void setSideBarOpen(bool open);

    // The goal the desktop journey page is to show; none at first.
    const std::optional<QString> &desktopGoalSelection() const { return _desktopGoalSelection; }
    void setDesktopGoalSelection(const std::optional<QString> &goalId);
    // Asks the shell to let the user choose the chat's goal; the shell says when that ended.
    Q_INVOKABLE void requestGoalChoice(const QString &conversationId, const QString &title)
    {
        emit goalChoiceRequested(conversationId, title);
    }
    Q_INVOKABLE void endGoalChoice() { emit goalChoiceEnded(); }

    // Back to the initial values (a new user signs in); the focus counter keeps rising.
    void reset();

signals:
    void workComposerFocusRequestChanged();
    void pendingMiniAppComposerDraftChanged();
    void desktopFirstWorkDraftChanged();
    void pendingAgentRatingPackChanged();
    void sideBarOpenChanged();
    void desktopGoalSelectionChanged();
    void goalChoiceRequested(const QString &conversationId, const QString &title);
    void goalChoiceEnded();

private:
    int _workComposerFocusRequest = 0;
    std::optional<PendingMiniAppComposerDraft> _pendingMiniAppComposerDraft;
    std::optional<QString> _desktopFirstWorkDraft;
    std::optional<QString> _pendingAgentRatingPack;
    bool _sideBarOpen = false;
    std::optional<QString> _desktopGoalSelection;
};

} // namespace osvara::chat
