#pragma once
// JourneyPageController: the journey destination. It reads the summary from the journey
// controller, the selected goal's month activity and linked work from the journey's history
// (only the newest fetch may change the page), keeps what it read in the journey's goal caches,
// follows the shell's goal selection, and makes every change through the journey controller.
// Dialogs are asked for by signal; each one's end refreshes the page. Time comes from the
// injected scheduler. UI thread only.
#include "feature/journey/journey_controller.h"
#include "feature/journey/view/journey_attach_work_controller.h"
#include "feature/journey/view/journey_goal_editor_controller.h"
#include "feature/journey/view/journey_page_state.h"
#include "shared/named_rows_model.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace osvara::core {
class MotionPolicy;
class Scheduler;
} // namespace osvara::core
namespace osvara::chat {
class WorkspaceSlots;
}

namespace osvara::journey {

class JourneyPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the shell")
    Q_PROPERTY(osvara::journey::JourneyPageState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::shared::NamedRowsModel *goals READ goals CONSTANT FINAL)
    Q_PROPERTY(osvara::shared::NamedRowsModel *linkedWork READ linkedWork CONSTANT FINAL)
public:
    static constexpr int snackMs = 4000;
    static constexpr int titleLimit = 160;

    struct Services {
        JourneyController *journey = nullptr;
        chat::WorkspaceSlots *workspace = nullptr;
        core::Scheduler *scheduler = nullptr;
        // The app's motion policy; none: animations on.
        const core::MotionPolicy *motion = nullptr;
        // Shows the chat in Work.
        std::function<void(const QString &conversationId)> openInWork;
    };

    explicit JourneyPageController(Services services, QObject *parent = nullptr);
    ~JourneyPageController() override;

    const JourneyPageState &state() const { return _view; }
    shared::NamedRowsModel *goals() { return &_goals; }
    shared::NamedRowsModel *linkedWork() { return &_work; }
    QDate month() const { return _month; }

    // The page's first frame: refresh.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void selectGoal(const QString &goalId);
    Q_INVOKABLE void moveMonth(int delta);
    Q_INVOKABLE void setQuery(const QString &query);
    Q_INVOKABLE void loadMore();
    // "rename", "link", "achieved", "active" or "archived"; "achieved" asks first.
    Q_INVOKABLE void goalAction(const QString &goalId, const QString &action);
    Q_INVOKABLE void confirmAchieved(const QString &goalId, bool yes);
    Q_INVOKABLE void addGoal();
    Q_INVOKABLE void openWork(const QString &conversationId);
    Q_INVOKABLE void changeWorkGoal(const QString &conversationId);
    // A dialog the page opened has closed.
    Q_INVOKABLE void dialogClosed();
    // A goal editor for the goal (empty: a new goal); owned by the caller's QML (parented here).
    Q_INVOKABLE osvara::journey::JourneyGoalEditorController *newGoalEditor(const QString &goalId);
    // The "Link work" dialog's controller for the goal; the previous one goes.
    Q_INVOKABLE osvara::journey::JourneyAttachWorkController *newAttachWork(const QString &goalId);

    void showError();

signals:
    void stateChanged();
    void editGoalRequested(const QString &goalId);
    void confirmAchievedRequested(const QString &goalId, const QString &title);
    void attachWorkRequested(const QString &goalId, const QString &title);
    void chooseGoalRequested(const QString &conversationId, const QString &title);

private:
    core::Future<core::Done> fetch(bool more = false);
    void restoreGoalCache();
    void rebuild();
    QDate today() const;
    QDateTime now() const;
    std::optional<JourneySnapshot> snapshot() const;
    void followSelection();
    void setStatus(const QString &goalId, const QString &status);

    Services _services;
    QPointer<JourneyController> _journey;
    QDate _month;
    std::optional<QString> _selected;
    QSet<QString> _days;
    QHash<QString, int> _counts;
    QList<JourneyWork> _items;
    bool _itemsLoaded = false;
    std::optional<int> _nextOffset;
    std::optional<QString> _error;
    int _generation = 0;
    bool _loading = false;
    bool _busy = false;
    QHash<QString, QJsonObject> _goalActivity;
    QString _query;
    QString _snack;
    quint64 _snackTimer = 0;
    JourneyPageState _view;
    shared::NamedRowsModel _goals;
    shared::NamedRowsModel _work;
    QPointer<JourneyAttachWorkController> _attach;
};

} // namespace osvara::journey
