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

    // Back to the initial values (a new user signs in); the focus counter keeps rising.
    void reset();

signals:
    void workComposerFocusRequestChanged();
    void pendingMiniAppComposerDraftChanged();
    void desktopFirstWorkDraftChanged();
    void pendingAgentRatingPackChanged();
    void sideBarOpenChanged();

private:
    int _workComposerFocusRequest = 0;
    std::optional<PendingMiniAppComposerDraft> _pendingMiniAppComposerDraft;
    std::optional<QString> _desktopFirstWorkDraft;
    std::optional<QString> _pendingAgentRatingPack;
    bool _sideBarOpen = false;
};

} // namespace osvara::chat
