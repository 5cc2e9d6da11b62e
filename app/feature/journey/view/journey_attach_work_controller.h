#pragma once
// JourneyAttachWorkController: the "Link work" dialog of one goal. It reads the chats and folders
// the goal can take (pages of chats; folders replaced on every read), asks before a folder's chats
// are linked or a chat is moved from another goal, and links through the journey controller. It
// lives as long as its dialog; after `dialogGone` no reply changes it. UI thread only.
#include "core/async/future.h"
#include "feature/journey/view/journey_attach_work_state.h"
#include "shared/named_rows_model.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::journey {

class JourneyController;

class JourneyAttachWorkController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the journey page")
    Q_PROPERTY(QString goalTitle READ goalTitle CONSTANT FINAL)
    Q_PROPERTY(osvara::journey::JourneyAttachWorkState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::shared::NamedRowsModel *chats READ chats CONSTANT FINAL)
    Q_PROPERTY(osvara::shared::NamedRowsModel *folders READ folders CONSTANT FINAL)
public:
    JourneyAttachWorkController(JourneyController *journey, QString goalId, QString goalTitle,
                                QObject *parent = nullptr);

    QString goalTitle() const { return _goalTitle; }
    const JourneyAttachWorkState &state() const { return _view; }
    shared::NamedRowsModel *chats() { return &_chatRows; }
    shared::NamedRowsModel *folders() { return &_folderRows; }

    // The dialog opened: reads the first page, once.
    Q_INVOKABLE void start();
    // The error's button: the first page again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void toggleFolders();
    // A row was tapped; asks first when the row needs it.
    Q_INVOKABLE void attach(const QString &sourceId, bool folder);
    // The answer to `confirmRequested`.
    Q_INVOKABLE void confirm(bool yes);
    // The dialog closed: nothing changes this controller any more.
    Q_INVOKABLE void dialogGone();

    static QString untitled(const QJsonObject &source);

signals:
    void stateChanged();
    void confirmRequested(const QString &title, const QString &text, const QString &button);
    // The work was linked; the dialog closes.
    void attached();

private:
    void load(bool more);
    void link(const QString &sourceId, bool folder);
    void failAttach();
    void setBusy(bool busy);
    void rebuild();

    QPointer<JourneyController> _journey;
    QString _goalId;
    QString _goalTitle;
    QList<QJsonObject> _chats;
    QList<QJsonObject> _folders;
    std::optional<int> _nextOffset;
    bool _busy = false;
    bool _expanded = false;
    bool _started = false;
    bool _gone = false;
    QString _error;
    // The row waiting for the user's answer.
    std::optional<std::pair<QString, bool>> _asking;
    JourneyAttachWorkState _view;
    shared::NamedRowsModel _chatRows;
    shared::NamedRowsModel _folderRows;
};

} // namespace osvara::journey
