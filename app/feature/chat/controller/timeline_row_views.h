#pragma once
// What the timeline's delegates draw of a scheduled result and of a user message, derived from
// the row on every read.
#include "feature/chat/model/chat_message.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

// How a user message's text is drawn: as it is, as Markdown, or as text with agent chips.
namespace UserTextForm {
Q_NAMESPACE
QML_ELEMENT
enum Value { Plain, Markdown, Mentions };
Q_ENUM_NS(Value)
} // namespace UserTextForm

// How a scheduled task's run ended, as its result card colours it.
namespace ScheduledRunStatus {
Q_NAMESPACE
QML_ELEMENT
enum Value { Success, Blocked, Failed };
Q_ENUM_NS(Value)
} // namespace ScheduledRunStatus

// The scheduled-result card of an assistant row.
struct ScheduledCardView {
    Q_GADGET
    QML_VALUE_TYPE(scheduledCardView)
    QML_UNCREATABLE("Derived from a timeline row")
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(osvara::chat::ScheduledRunStatus::Value status MEMBER status FINAL)
    Q_PROPERTY(QString body MEMBER body FINAL)
    Q_PROPERTY(bool needsInput MEMBER needsInput FINAL)
public:
    QString title; // "Osvara needs one detail" while the run waits for the user's answer
    ScheduledRunStatus::Value status = ScheduledRunStatus::Success;
    QString body; // the cleaned summary, or the question of a run that waits; may be empty
    bool needsInput = false;

    // An empty card when the row holds no readable result.
    static ScheduledCardView of(const ChatMessage &row);
    bool operator==(const ScheduledCardView &) const = default;
};

// A user message: the form of its text, whether it folds, its mentions and failure notes.
struct UserMessageView {
    Q_GADGET
    QML_VALUE_TYPE(userMessageView)
    QML_UNCREATABLE("Derived from a timeline row")
    Q_PROPERTY(osvara::chat::UserTextForm::Value form MEMBER form FINAL)
    Q_PROPERTY(bool collapsible MEMBER collapsible FINAL)
    Q_PROPERTY(QVariantList mentionParts MEMBER mentionParts FINAL)
    Q_PROPERTY(QString failureNotes MEMBER failureNotes FINAL)
    Q_PROPERTY(bool hasAttachments MEMBER hasAttachments FINAL)
public:
    UserTextForm::Value form = UserTextForm::Plain;
    bool collapsible = false;
    // Mentions: the text in order, {text} for plain pieces and {text, packId, name, logoUrl} for
    // each mention of a selected agent.
    QVariantList mentionParts;
    QString failureNotes;
    bool hasAttachments = false; // the attachment form (the row has locators)

    static UserMessageView of(const ChatMessage &row);
    bool operator==(const UserMessageView &) const = default;
};

} // namespace osvara::chat
