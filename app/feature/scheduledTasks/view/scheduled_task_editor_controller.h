#pragma once
// ScheduledTaskEditorController: the task editor's form for one task or a new one. It keeps the
// form, answers the pickers (times clamped, nothing before now), validates on save and hands the
// draft, or nothing on cancel, to whoever opened it, once. It calls no backend. The prompt's "@"
// agents run on its own mention controller over the agent store: the picker, the tokens that stand
// for the added agents, and the agents' ids that the save lists. UI thread only.
#include "core/platform/motion_policy.h"
#include "feature/chat/controller/composer_mini_app/composer_agent_catalog.h"
#include "feature/chat/controller/composer_mini_app/composer_mini_app_controller.h"
#include "feature/chat/controller/composer_mini_app/mention_chip_source.h"
#include "feature/chat/controller/composer_mini_app/mini_app_text_editing_controller.h"
#include "feature/scheduledTasks/model/scheduled_task_editor_form.h"
#include "feature/scheduledTasks/model/scheduled_tasks_formatters.h"
#include "feature/scheduledTasks/view/scheduled_task_editor_state.h"

#include <QObject>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {
class Scheduler;
}

namespace osvara::scheduled {

class ScheduledTaskEditorController : public QObject, public chat::MentionChipSource {
    Q_OBJECT
    Q_INTERFACES(osvara::chat::MentionChipSource)
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that opens the editor")
    Q_PROPERTY(osvara::scheduled::ScheduledTaskEditorState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString instructions READ instructions NOTIFY instructionsChanged FINAL)
    // The prompt as the field holds it: every added agent as its token character.
    Q_PROPERTY(QString promptText READ promptText NOTIFY instructionsChanged FINAL)
    // The "@" picker's rows, in order; null without an agent store.
    Q_PROPERTY(osvara::chat::MiniAppRowModel *mentionRows READ mentionRows CONSTANT FINAL)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged FINAL)
public:
    using Finished = std::function<void(const std::optional<ScheduledTaskDraft> &)>;
    struct Services {
        core::Scheduler *clock = nullptr;
        QTimeZone zone = QTimeZone::systemTimeZone(); // where moments are read and shown
        std::optional<QString> userTimezone{};
        std::function<void(const QString &message)> showError;
        // The hint toast: its title and its text.
        std::function<void(const QString &title, const QString &message)> showHint;
        // The agent store the "@" picker lists; without one the prompt has no picker.
        std::shared_ptr<chat::ComposerAgentCatalog> agents;
        // The desktop's motion setting; without one the editor animates.
        const core::MotionPolicy *motion = nullptr;
    };

    // The "@" panel's measures: a row, the box of its spinner or "No Agents found", its header and
    // its gap above the prompt field.
    enum PanelMetric { panelRowHeight = 55, panelBoxHeight = 54, panelHeaderHeight = 40, panelGap = 8 };
    Q_ENUM(PanelMetric)

    ScheduledTaskEditorController(const std::optional<ScheduledTask> &task, Services services,
                                  Finished finished, QObject *parent = nullptr);
    ~ScheduledTaskEditorController() override;

    const ScheduledTaskEditorState &state() const { return _state; }
    const ScheduledTaskEditorForm &form() const { return _form; }
    QString instructions() const { return _form.instructions; }
    QString promptText() const { return _prompt.text(); }
    bool reducedMotion() const { return _services.motion && _services.motion->reducedMotion(); }
    chat::MiniAppRowModel *mentionRows() { return _mentions ? _mentions->matchRows() : nullptr; }
    chat::ComposerMiniAppController *mentions() const { return _mentions; }
    // The ids of the agents added as tokens, first appearance first; the prompt field sets them.
    void setPromptAgents(const QStringList &ids) { _promptAgents = ids; }
    const QStringList &promptAgents() const { return _promptAgents; }

    // The field's text (tokens included) and its caret, on every change of either.
    Q_INVOKABLE void editPrompt(const QString &raw, int caret);
    // A key in the prompt: Escape closes an open picker (true: the key is used).
    Q_INVOKABLE bool handlePromptKey(int key);
    // The picker rows' actions, by the agent's id.
    Q_INVOKABLE void selectAgent(const QString &packId);
    Q_INVOKABLE void enableAgent(const QString &packId);
    Q_INVOKABLE void viewAgent(const QString &packId);
    // A press outside the panel: it hides and the picker closes; the typed text stays.
    Q_INVOKABLE void closePicker();
    // The agent's page pushed by viewAgent has closed.
    Q_INVOKABLE void agentPageClosed();
    // The panel's place in the overlay: {"x", "y", "width"}, its bottom-left corner 8 above the
    // field's top-left corner, as wide as the field (the window less 40 while the field has no size).
    Q_INVOKABLE QVariantMap panelPlacement(qreal fieldLeft, qreal fieldTop, qreal fieldWidth,
                                           qreal windowWidth, qreal panelHeight) const;

    QString mentionName(int codePoint) const override;
    QString mentionLogo(int codePoint) const override;
    QString plainTextOf(const QString &raw) const override;

    Q_INVOKABLE void setName(const QString &name);
    Q_INVOKABLE void setInstructions(const QString &text);
    Q_INVOKABLE void setInterval(const QString &text);
    Q_INVOKABLE void pickRepeat(int choice);
    Q_INVOKABLE void pickWeekday(int weekday);
    Q_INVOKABLE void setPolicy(int policy);
    Q_INVOKABLE void setDeliveryMode(int mode);

    // The time wheels' start: {"hour" 1-12, "minute", "pm"}.
    Q_INVOKABLE QVariantMap timeWheel() const;
    Q_INVOKABLE void confirmTime(int hour12, int minute, bool pm);
    // The date wheels' start: {"days" (labels from today), "day", "hour" 0-23, "minute"}.
    Q_INVOKABLE QVariantMap dateTimeWheel() const;
    // A day index of the wheel and a clock time; a moment before now becomes now.
    Q_INVOKABLE void confirmDateTime(int day, int hour, int minute);

    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

    static constexpr int wheelDays = 366;

signals:
    void stateChanged();
    void reducedMotionChanged();
    void instructionsChanged();
    // The prompt's text was replaced here (an agent added); the caret goes after the insert.
    void textReplaced(const QString &text, int caret);
    void focusRequested();
    // Opens the agent's page ("/service-detail") above the editor; agentPageClosed answers.
    void agentPageRequested(const QString &route, const QVariantMap &argument);

private:
    qint64 now() const;
    void rebuild();
    void finish(const std::optional<ScheduledTaskDraft> &draft);
    void promptChanged(int caret);
    void replaceMention(int start, int end, const store::ServicePack &pack);

    // What the panel shows, read from the mention state.
    void mentionView(ScheduledTaskEditorState &s) const;

    Services _services;
    Finished _finished;
    ScheduledTaskEditorForm _form;
    QStringList _promptAgents;
    chat::MiniAppTextEditingController _prompt;
    chat::ComposerMiniAppController *_mentions = nullptr;
    bool _agentPageOpen = false;
    bool _panelHidden = false; // while an enable from the panel runs
    ScheduledTaskEditorState _state;
    std::optional<ScheduledTask> _task;
    bool _closed = false;
};

} // namespace osvara::scheduled
