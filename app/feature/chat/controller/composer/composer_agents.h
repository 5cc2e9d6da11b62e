#pragma once
// ComposerAgents: the composer's agent glue. It keeps the agents' one-character tokens in the
// field's text and the agents chosen for the next message, tells the mentions of each change of
// the text and caret, runs the picker's keys and actions (add, enable, view), appends an agent
// from the quick actions, and writes the agent drafts of the workspace into the field. It edits
// the field only through its port and says `changed` when the chosen agents change. UI thread only.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "core/education/product_education.h"
#include "feature/chat/controller/composer_mini_app/composer_mini_app_controller.h"
#include "feature/chat/controller/composer_mini_app/mini_app_text_editing_controller.h"
#include "feature/chat/model/selected_mini_app.h"

#include <QObject>
#include <functional>
#include <optional>

namespace osvara::chat {

class WorkspaceSlots;

// The composer's field as its parts edit it.
class ComposerField {
public:
    virtual ~ComposerField() = default;
    // The field's text with its agent tokens.
    virtual const QString &rawText() const = 0;
    // The composer replaces the text and puts the caret there.
    virtual void replaceText(const QString &text, int caret) = 0;
    // The field should take the keyboard focus.
    virtual void requestFocus() = 0;
};

class ComposerAgents : public QObject {
    Q_OBJECT
public:
    // Everything outlives the part; without mentions the field takes no agents.
    struct Services {
        ComposerMiniAppController *mentions = nullptr;
        // The agent drafts asked for elsewhere in the window; null: none.
        WorkspaceSlots *workspace = nullptr;
        // Runs a draft after the frame; required.
        core::Scheduler *scheduler = nullptr;
        // Told of the picker opening and an agent chosen; null: none.
        core::ProductEducation *education = nullptr;
        std::function<void(const QString &message)> showError;
        // A notice toast with its title.
        std::function<void(const QString &title, const QString &message)> showHint;
        // Opens an agent's detail page: the page's closing, none when it did not open.
        std::function<std::optional<core::Future<core::Done>>(const QString &packId)> openAgentDetail;
    };

    ComposerAgents(ComposerField &field, Services services, QObject *parent = nullptr);

    ComposerMiniAppController *mentions() const { return _services.mentions; }
    const MiniAppTextEditingController &tokens() const { return _tokens; }
    MiniAppTextEditingController &tokens() { return _tokens; }
    // The agents chosen for the next message, in selection order.
    const QList<SelectedMiniApp> &selected() const { return _selected; }
    void setSelected(const QList<SelectedMiniApp> &agents);
    bool isPickerOpen() const;

    // Follows the workspace's agent drafts, and writes one waiting now.
    void bindDrafts();
    // The field's text or caret changed: the tokens, the chosen agents and the picker follow.
    void textChanged(const QString &text, int caret);
    // A key of the focused field while the picker is open: whether the picker took it; none
    // while the picker is closed.
    std::optional<bool> pickerKey(int key);
    // The picker's actions on an agent of the catalog.
    void select(const QString &packId);
    void enable(const QString &packId);
    void view(const QString &packId);
    // An agent from the quick actions: its token at the end unless the text holds it; false
    // for an agent the catalog does not know.
    bool append(const QString &packId);
    void closePicker();
    void preloadCatalog();
    // The lessons hear that an agent was chosen.
    void chosen();
    // Nothing is edited or said afterwards.
    void dispose() { _disposed = true; }

signals:
    void changed();

private:
    void insertToken(const store::ServicePack &pack, int start, int end, const QString &readText);
    void applyDraft();
    void showError(const QString &message) const;

    ComposerField &_field;
    Services _services;
    MiniAppTextEditingController _tokens;
    QList<SelectedMiniApp> _selected;
    bool _disposed = false;
};

} // namespace osvara::chat
