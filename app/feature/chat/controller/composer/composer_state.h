#pragma once
// ComposerState: what the composer shows, as one immutable value: its text and hint, the action
// button's face, focus and typing emphasis, the reply banner, the drop line, the dictation row or
// error line, and the file dialogs' filters. The pending attachments are the controller's model.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

// The action button's face, and what a press does (ChatComposerController::primaryAction).
namespace ComposerAction {
Q_NAMESPACE
QML_ELEMENT
enum Value { Speak, Send, SendDisabled, Stop, Stopping };
Q_ENUM_NS(Value)
} // namespace ComposerAction

// The dictation error line's button: none, open the microphone settings, or try again.
namespace DictationErrorAction {
Q_NAMESPACE
QML_ELEMENT
enum Value { None, Settings, Retry };
Q_ENUM_NS(Value)
} // namespace DictationErrorAction

// What the dictation row shows: nothing, the permission prompt, the recording, the transcription
// or the error line.
namespace ComposerDictation {
Q_NAMESPACE
QML_ELEMENT
enum Value { Idle, RequestingPermission, Recording, Transcribing, Error };
Q_ENUM_NS(Value)
} // namespace ComposerDictation

// The control the running lesson's tip points at.
namespace LessonTipTarget {
Q_NAMESPACE
QML_ELEMENT
enum Value {
    None,
    Field,
    Picker,
    AddButton,
    Schedule, // the open sheet's "Schedule" row
};
Q_ENUM_NS(Value)
} // namespace LessonTipTarget

struct ComposerState {
    Q_GADGET
    QML_VALUE_TYPE(composerState)
    QML_UNCREATABLE("Published by the composer controller")
    Q_PROPERTY(QString text MEMBER text FINAL)
    Q_PROPERTY(QString hintText MEMBER hintText FINAL)
    Q_PROPERTY(osvara::chat::ComposerAction::Value action MEMBER action FINAL)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel FINAL)
    Q_PROPERTY(bool actionEnabled MEMBER actionEnabled FINAL)
    Q_PROPERTY(bool actionBusy MEMBER actionBusy FINAL)
    Q_PROPERTY(bool focused MEMBER focused FINAL)
    Q_PROPERTY(bool typing MEMBER typing FINAL)
    Q_PROPERTY(bool dragging MEMBER dragging FINAL)
    Q_PROPERTY(QString replyTaskName MEMBER replyTaskName FINAL)
    Q_PROPERTY(bool replying MEMBER replying FINAL)
    Q_PROPERTY(osvara::chat::ComposerDictation::Value dictationPhase MEMBER dictationPhase FINAL)
    Q_PROPERTY(QString dictationElapsed MEMBER dictationElapsed FINAL)
    Q_PROPERTY(QList<double> dictationLevels MEMBER dictationLevels FINAL)
    Q_PROPERTY(QString dictationMessage MEMBER dictationMessage FINAL)
    Q_PROPERTY(osvara::chat::DictationErrorAction::Value dictationAction MEMBER dictationAction FINAL)
    Q_PROPERTY(bool privacyNoticeOpen MEMBER privacyNoticeOpen FINAL)
    Q_PROPERTY(QStringList fileFilters MEMBER fileFilters FINAL)
    Q_PROPERTY(QStringList mediaFilters MEMBER mediaFilters FINAL)
    Q_PROPERTY(QStringList imageFilters MEMBER imageFilters FINAL)
    Q_PROPERTY(bool quickActionsOpen MEMBER quickActionsOpen FINAL)
    Q_PROPERTY(double quickActionsLeft MEMBER quickActionsLeft FINAL)
    Q_PROPERTY(double quickActionsBottom MEMBER quickActionsBottom FINAL)
    Q_PROPERTY(double quickActionsWidth MEMBER quickActionsWidth FINAL)
    Q_PROPERTY(double quickActionsMaxHeight MEMBER quickActionsMaxHeight FINAL)
    Q_PROPERTY(osvara::chat::LessonTipTarget::Value lessonTip MEMBER lessonTip FINAL)
    Q_PROPERTY(QString lessonTipTitle MEMBER lessonTipTitle FINAL)
    Q_PROPERTY(QString lessonTipMessage MEMBER lessonTipMessage FINAL)
    Q_PROPERTY(bool lessonTipMention MEMBER lessonTipMention FINAL)
public:
    QString text;     // the field's plain text (agent tokens written as "@" and the id)
    QString hintText; // "Ask anything, or type @ for an agent", or "Ask <agent>..."
    // The action button's face, with its accessible label.
    ComposerAction::Value action = ComposerAction::Speak;
    QString actionLabel = QStringLiteral("Speak message");
    bool actionEnabled = true;
    bool actionBusy = false; // a spinner in place of the icon
    bool focused = false;
    bool typing = false; // the typing emphasis, on until 1,200 ms after the last change
    bool dragging = false;
    QString replyTaskName; // the scheduled task being answered
    bool replying = false;
    ComposerDictation::Value dictationPhase = ComposerDictation::Idle;
    QString dictationElapsed = QStringLiteral("00:00"); // mm:ss, at most 03:00
    QList<double> dictationLevels;                      // 0..1, oldest first
    QString dictationMessage;                           // the error line's text
    DictationErrorAction::Value dictationAction = DictationErrorAction::None;
    bool privacyNoticeOpen = false;
    QStringList fileFilters;
    QStringList mediaFilters;
    QStringList imageFilters; // a camera field's pictures
    // The quick-action popover: open, its left edge, its bottom edge above the window's bottom,
    // its width and greatest height.
    bool quickActionsOpen = false;
    double quickActionsLeft = 0;
    double quickActionsBottom = 0;
    double quickActionsWidth = 0;
    double quickActionsMaxHeight = 0;
    // The lesson tip on screen, its title and message, and whether the title carries the "@" mark.
    LessonTipTarget::Value lessonTip = LessonTipTarget::None;
    QString lessonTipTitle;
    QString lessonTipMessage;
    bool lessonTipMention = false;

    bool operator==(const ComposerState &) const = default;
};

} // namespace osvara::chat
