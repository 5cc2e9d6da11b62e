#pragma once
// AskCardController: the ask card of one interactive request, one question per step: the step
// shown, moving between steps (buttons, the action key, and a short automatic advance after a
// choice), the field controls' writes and validation, the attachment uploads of attachment
// fields, and sending the answer or the decline as a chat message. Everything it answers lives in
// the session, so a new card for the same session (the dialog reopened) shows it all again.
#include "feature/chat/controller/interactive_input/ask_card_state.h"
#include "feature/chat/controller/interactive_input/interactive_input_services.h"
#include "feature/chat/controller/interactive_input/interactive_surface_session.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <memory>

namespace osvara::chat {

class AskCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the interactive input controller")
    Q_PROPERTY(osvara::chat::AskCardState state READ state NOTIFY stateChanged FINAL)
public:
    static constexpr int advanceDelayMs = 240;

    // The session must have its surface; the card holds it while it lives.
    AskCardController(std::shared_ptr<InteractiveSurfaceSession> session, InteractiveInputServices services,
                      QObject *parent = nullptr);
    ~AskCardController() override;

    const AskCardState &state() const { return _state; }
    InteractiveSurfaceSession &session() const { return *_session; }
    int currentIndex() const { return _currentIndex; }

    // Field controls of the current step.
    Q_INVOKABLE void setText(const QString &text);
    Q_INVOKABLE void chooseOption(const QString &value);
    Q_INVOKABLE void chooseBoolean(bool value);
    // The date picker's first date: the value as an ISO date, else today.
    QDate initialDate() const;
    void pickDate(const QDate &date);
    // The same as "yyyy-MM-dd" texts, for the date picker (no time zone in between).
    Q_INVOKABLE QString initialDateText() const { return initialDate().toString(Qt::ISODate); }
    Q_INVOKABLE void pickDateText(const QString &isoDate)
    {
        pickDate(QDate::fromString(isoDate, Qt::ISODate));
    }
    // A text field's action key: Continue for "short_text" and "number", nothing for "long_text".
    Q_INVOKABLE void submitText();

    Q_INVOKABLE void continueStep();
    Q_INVOKABLE void previousStep();
    Q_INVOKABLE void goToStep(int index);
    // The confirmation of "Stop answering?" said yes.
    Q_INVOKABLE void decline();
    // The sheet asking to stop opens (a medium haptic).
    Q_INVOKABLE void confirmStopRequested();

    // Attachment fields: the add button was pressed (a selection haptic), files were picked (at
    // most as many as the field still has room for are kept), a failed one is retried, one removed.
    Q_INVOKABLE void beginPick();
    Q_INVOKABLE void attachFiles(const QList<QUrl> &files);
    void attachPaths(const QStringList &paths);
    Q_INVOKABLE void retryUpload(const QString &localPath);
    Q_INVOKABLE void removeUpload(const QString &localPath);

    // Sends the answer (validating every field first) or, declining, the decline.
    void submit(bool declining);
    // The field's error now, stored in the session; true when it passes.
    bool validateField(int index);
    bool validateAll();

signals:
    void stateChanged();
    // The answer went out: the dialog closes.
    void closeRequested();
    // A step change takes the keyboard away from the card (false); a text or number field shown by
    // it asks for the keyboard after the next frame (true).
    void focusRequested(bool focus);

private:
    const InteractiveFieldData *currentField() const;
    void scheduleAdvance(const QString &fieldId);
    void uploadPath(const QString &fieldId, const QString &localPath);
    void syncTexts();
    void publish();
    void haptic(void (core::QentHapticsFeedback::*kind)());
    // After the view has drawn the step: the keyboard to its text control, when it has one.
    void focusCurrentStepLater();

    std::shared_ptr<InteractiveSurfaceSession> _session;
    InteractiveInputServices _services;
    QHash<QString, QString> _texts; // the control text of every text and number field
    core::Scheduler::TimerId _advanceTimer = 0;
    int _currentIndex = 0;
    int _stepDirection = 1;
    AskCardState _state;
};

} // namespace osvara::chat
