/*
 * Keeps three things in step: the tokens in the field's text, the selection held by the mentions
 * controller, and the _selected list that selected() hands out. Text changes enter through
 * textChanged, which derives the selection from the tokens; actions such as select, enable and
 * append go the other way and write a token through the field. The controller's stateChanged then
 * refreshes _selected. Work that finishes later goes through callbacks that test a QPointer and
 * _disposed before they edit anything.
 */
#include "feature/chat/controller/composer/composer_agents.h"

#include "feature/chat/controller/composer_mini_app/mention_rules.h"
#include "feature/chat/controller/workspace_slots.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace mention = mention_rules;

ComposerAgents::ComposerAgents(ComposerField &field, Services services, QObject *parent)
    : QObject(parent), _field(field), _services(std::move(services))
{
    if (!_services.mentions)
        return;
    connect(_services.mentions, &ComposerMiniAppController::stateChanged, this, [this] {
        if (_disposed)
            return;
        // The picker's lesson tip follows the picker too, so every change is told.
        _selected = _services.mentions->state().selectedMiniApps;
        emit changed();
    });
    // The signal tells of later changes only, so a selection that already stands is read here. No
    // changed() is needed, since nobody can be connected yet.
    _selected = _services.mentions->state().selectedMiniApps;
}

void ComposerAgents::showError(const QString &message) const
{
    if (_services.showError)
        _services.showError(message);
}

bool ComposerAgents::isPickerOpen() const
{
    return _services.mentions && _services.mentions->state().isPickerOpen;
}

void ComposerAgents::setSelected(const QList<SelectedMiniApp> &agents)
{
    // Stored before the controller is told, so that selected() is right without mentions too. In
    // that case nothing here emits changed().
    _selected = agents;
    if (_services.mentions)
        _services.mentions->setSelected(agents);
}

void ComposerAgents::closePicker()
{
    if (_services.mentions)
        _services.mentions->closePicker();
}

void ComposerAgents::preloadCatalog()
{
    if (_services.mentions)
        (void)_services.mentions->preloadCatalog();
}

void ComposerAgents::chosen()
{
    if (_services.education)
        _services.education->miniAppSelected();
}

void ComposerAgents::textChanged(const QString &text, int caret)
{
    // Comes before the early return, so tokens() follows the field even without mentions or after
    // dispose().
    _tokens.setText(text);
    auto *mentions = _services.mentions;
    if (!mentions || _disposed)
        return;
    const QList<SelectedMiniApp> inText = _tokens.inlineMiniAppsIn(text);
    // The separator keeps different lists apart: "a","bc" and "ab","c" would both read "abc" if
    // joined bare. Order counts too, so swapping two tokens in the text is a new selection.
    const auto idsOf = [](const QList<SelectedMiniApp> &apps) {
        QStringList ids;
        for (const SelectedMiniApp &a : apps)
            ids << a.packId;
        return ids.join(QChar(0x1F));
    };
    // Typing around the tokens leaves the ids equal and the selection alone; deleting a token
    // drops its agent.
    if (idsOf(inText) != idsOf(mentions->state().selectedMiniApps))
        mentions->setSelected(inText);
    mentions->updateComposer(text, caret);
    if (_services.education && mentions->state().isPickerOpen)
        _services.education->miniAppPickerOpened();
}

std::optional<bool> ComposerAgents::pickerKey(int key)
{
    auto *mentions = _services.mentions;
    if (!mentions || !mentions->state().isPickerOpen)
        return std::nullopt;
    if (key == Qt::Key_Escape) {
        mentions->closePicker();
        return true;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        mentions->moveActive(key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    // The picker is open but leaves this key to the field, unlike the none above, which means
    // there is no open picker.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const auto pack = mentions->activePack();
    // Return is taken even when there is nothing to choose yet, so that it does not go on to the
    // field while the catalog is still loading or no agent is active.
    if (!mentions->state().catalogFresh || !pack)
        return true;
    if (mentions->canAdd(*pack))
        select(pack->id());
    else if (mentions->canEnableInline(*pack))
        enable(pack->id());
    else
        view(pack->id());
    return true;
}

// The range belongs to readText, not to the text of now, so the helper gets both. With "hi @bo"
// and the range 3 to 6, typing "oh " in front moves the mention to 6 to 9, and the old range would
// cover "hi " instead.
void ComposerAgents::insertToken(const store::ServicePack &pack, int start, int end, const QString &readText)
{
    const QString token = _tokens.tokenFor(mention::selectedMiniAppOf(pack));
    if (token.isEmpty())
        return;
    const mention::TextEdit edit =
        mention::replaceMentionRangeIfUnchanged(_field.rawText(), start, end, readText, token);
    _field.replaceText(edit.text, edit.caret);
}

void ComposerAgents::select(const QString &packId)
{
    auto *mentions = _services.mentions;
    const auto pack = mentions ? mentions->packById(packId) : std::nullopt;
    if (_disposed || !pack)
        return;
    // The range and canAdd are read before selectPack, which may change the state they come from.
    const int start = mentions->state().mentionStart;
    const int end = mentions->state().mentionEnd;
    const bool addable = mentions->canAdd(*pack);
    mentions->selectPack(*pack);
    // The controller has been told of the pick, but an agent that cannot be added gets no token,
    // no lesson and no focus.
    if (!addable)
        return;
    if (const auto replaced = mention::replaceMentionRange(
            _field.rawText(), start, end, _tokens.tokenFor(mention::selectedMiniAppOf(*pack))))
        _field.replaceText(replaced->text, replaced->caret);
    chosen();
    _field.requestFocus();
}

void ComposerAgents::enable(const QString &packId)
{
    auto *mentions = _services.mentions;
    const auto pack = mentions ? mentions->packById(packId) : std::nullopt;
    if (_disposed || !pack)
        return;
    // The range and the text as they are now; the user may type on while the store answers.
    const int start = mentions->state().mentionStart;
    const int end = mentions->state().mentionEnd;
    const QString read = _field.rawText();
    const store::ServicePack &pick = *pack;
    QPointer<ComposerAgents> self(this);
    // Capturing pick by value copies the pack itself, not the reference, so the callback does not
    // depend on the local pack, which is gone by then.
    mentions->enableAndSelect(pick).onFinished(this, [self, pick, start, end,
                                                      read](const MiniAppEnableResult &result) {
        if (!self || self->_disposed)
            return;
        switch (result) {
        case MiniAppEnableResult::failed:
            self->showError(u"Could not enable "_s + pick.name() + u". Open setup to continue."_s);
            return;
        case MiniAppEnableResult::pending:
            if (self->_services.showHint)
                self->_services.showHint(u"Enabling Agent"_s,
                                         pick.name() +
                                             u" is being enabled. You can add it when it is ready."_s);
            self->_field.requestFocus();
            return;
        case MiniAppEnableResult::selected:
            // The pack is looked up again because enabling may have changed its catalog entry; the
            // copy from before serves if it is no longer found.
            self->insertToken(self->_services.mentions->packById(pick.id()).value_or(pick), start, end, read);
            self->chosen();
            self->_field.requestFocus();
            return;
        }
    });
}

void ComposerAgents::view(const QString &packId)
{
    if (_disposed)
        return;
    closePicker();
    chosen();
    const auto closed = _services.openAgentDetail ? _services.openAgentDetail(packId) : std::nullopt;
    // The page did not open, so no closing will come to bring the focus back.
    if (!closed)
        return;
    // Back from the agent's page, the user types on where they were.
    QPointer<ComposerAgents> self(this);
    closed->onFinished(this, [self](const core::Done &) {
        if (self && !self->_disposed)
            self->_field.requestFocus();
    });
}

bool ComposerAgents::append(const QString &packId)
{
    auto *mentions = _services.mentions;
    const auto pack = mentions ? mentions->packById(packId) : std::nullopt;
    if (_disposed || !pack)
        return false;
    const SelectedMiniApp app = mention::selectedMiniAppOf(*pack);
    const bool present = _tokens.holdsTokenOf(app.packId);
    mentions->closePicker();
    // An agent already in the text is not added twice, yet the call still counts as chosen and
    // returns true. The selection is not set here; textChanged reads it from the tokens.
    if (!present) {
        const QString text = appendMiniAppMentionToken(_field.rawText(), _tokens.tokenFor(app));
        _field.replaceText(text, int(text.size()));
    }
    chosen();
    return true;
}

void ComposerAgents::bindDrafts()
{
    if (!_services.workspace || !_services.mentions)
        return;
    connect(_services.workspace, &WorkspaceSlots::pendingMiniAppComposerDraftChanged, this,
            &ComposerAgents::applyDraft);
    applyDraft();
}

void ComposerAgents::applyDraft()
{
    if (!_services.workspace || !_services.workspace->pendingMiniAppComposerDraft())
        return;
    QPointer<ComposerAgents> self(this);
    _services.scheduler->start(0, [self] {
        if (!self || self->_disposed)
            return;
        // Taken when the run starts, not when it is scheduled. If two changes schedule two runs,
        // one that finds no draft left just ends.
        const auto draft = self->_services.workspace->takePendingMiniAppComposerDraft();
        if (!draft)
            return;
        const QString text = draft->text.trimmed();
        const bool present = self->_tokens.holdsTokenOf(draft->miniApp.packId);
        // A draft with no text for an agent already in the field leaves the text as it is and only
        // asks for focus. Without text, a missing token is appended; with text, the merge is told
        // whether the token is there.
        if (!present || !text.isEmpty()) {
            const QString token = self->_tokens.tokenFor(draft->miniApp);
            const QString current = self->_field.rawText();
            const QString next = !text.isEmpty()
                                     ? mergeMiniAppComposerDraftText(present, current, token, text)
                                     : appendMiniAppMentionToken(current, token);
            self->_field.replaceText(next, int(next.size()));
        }
        self->_field.requestFocus();
    });
}

} // namespace osvara::chat
