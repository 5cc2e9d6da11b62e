#pragma once
// AskCardState: what the ask card shows of its step, as one value. Lists are maps for the views:
// choices {label, value, selected}, uploads {localPath, fileName, status, progress, uploading,
// failed, ready, previewable}.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

// Where an attachment field's files come from: the field's "capture" option, or the user's pick.
namespace AskCapture {
Q_NAMESPACE
QML_ELEMENT
enum Value { Any, Camera, Gallery, Files };
Q_ENUM_NS(Value)
} // namespace AskCapture

// The control a step's field shows, from its "type"; a type the card does not know shows none.
namespace AskFieldType {
Q_NAMESPACE
QML_ELEMENT
enum Value { Other, ShortText, LongText, Number, SingleChoice, MultiChoice, Date, Boolean, Attachment };
Q_ENUM_NS(Value)
} // namespace AskFieldType

struct AskCardState {
    Q_GADGET
    QML_VALUE_TYPE(askCardState)
    QML_UNCREATABLE("Published by the ask card controller")
    Q_PROPERTY(QString requestId MEMBER requestId FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(int stepIndex MEMBER stepIndex FINAL)
    Q_PROPERTY(int stepCount MEMBER stepCount FINAL)
    Q_PROPERTY(int stepDirection MEMBER stepDirection FINAL)
    Q_PROPERTY(bool isFirst MEMBER isFirst FINAL)
    Q_PROPERTY(bool isLast MEMBER isLast FINAL)
    Q_PROPERTY(QString questionText MEMBER questionText FINAL)
    Q_PROPERTY(QString progressLine MEMBER progressLine FINAL)
    Q_PROPERTY(QString navigationLabel MEMBER navigationLabel FINAL)
    Q_PROPERTY(QString cardLabel MEMBER cardLabel FINAL)
    Q_PROPERTY(QString nextText MEMBER nextText FINAL)
    Q_PROPERTY(bool allowDecline MEMBER allowDecline FINAL)
    Q_PROPERTY(bool submitting MEMBER submitting FINAL)
    Q_PROPERTY(QString fieldId MEMBER fieldId FINAL)
    Q_PROPERTY(osvara::chat::AskFieldType::Value fieldType MEMBER fieldType FINAL)
    Q_PROPERTY(QString label MEMBER label FINAL)
    Q_PROPERTY(bool required MEMBER required FINAL)
    Q_PROPERTY(QString helpText MEMBER helpText FINAL)
    Q_PROPERTY(QString placeholder MEMBER placeholder FINAL)
    Q_PROPERTY(QString errorText MEMBER errorText FINAL)
    Q_PROPERTY(QString text MEMBER text FINAL)
    Q_PROPERTY(QString dateText MEMBER dateText FINAL)
    Q_PROPERTY(QString booleanChoice MEMBER booleanChoice FINAL)
    Q_PROPERTY(QVariantList choices MEMBER choices FINAL)
    Q_PROPERTY(QVariantList uploads MEMBER uploads FINAL)
    Q_PROPERTY(bool canAddAttachment MEMBER canAddAttachment FINAL)
    Q_PROPERTY(QString addAttachmentText MEMBER addAttachmentText FINAL)
    Q_PROPERTY(osvara::chat::AskCapture::Value capture MEMBER capture FINAL)
public:
    QString requestId;
    QString title;
    int stepIndex = 0;
    int stepCount = 0;
    int stepDirection = 1; // +1 after moving forward, -1 after moving back
    bool isFirst = true;
    bool isLast = true;
    QString questionText;    // "Question 1 of 3"
    QString progressLine;    // "1 of 3 answered · Required"
    QString navigationLabel; // "Question 1 of 3. 1 of 3 answered. Required."
    QString cardLabel;       // title, progress and step, for assistive technology
    QString nextText;        // "Next question", or the form's submit label on the last step
    bool allowDecline = false;
    bool submitting = false;

    QString fieldId;
    AskFieldType::Value fieldType = AskFieldType::Other;
    QString label;
    bool required = false;
    QString helpText;
    QString placeholder;
    QString errorText;
    QString text;          // a text or number field's control text
    QString dateText;      // the date button's text
    QString booleanChoice; // "yes", "no" or empty
    QVariantList choices;
    QVariantList uploads;
    bool canAddAttachment = false;
    QString addAttachmentText; // "Add photo or file", then "Add another"
    AskCapture::Value capture = AskCapture::Any;

    bool operator==(const AskCardState &) const = default;
};

} // namespace osvara::chat
