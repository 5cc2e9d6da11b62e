#pragma once
// InteractiveAskSurfaceData: what the timeline shows for a message that carries an interactive
// request: the pending card while the request waits, else the receipt (its status, whether it
// opens, and the answers it lists).
#include "feature/chat/model/interactive_request_data.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

struct InteractiveAskSurfaceData {
    Q_GADGET
    QML_VALUE_TYPE(interactiveAskSurface)
    QML_UNCREATABLE("Derived from a timeline row")
    Q_PROPERTY(bool present MEMBER present FINAL)
    Q_PROPERTY(bool pending MEMBER pending FINAL)
    Q_PROPERTY(QString requestId MEMBER requestId FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString body MEMBER body FINAL)
    Q_PROPERTY(QString accessibleLabel MEMBER accessibleLabel FINAL)
    Q_PROPERTY(QString statusText MEMBER statusText FINAL)
    Q_PROPERTY(bool answered MEMBER answered FINAL)
    Q_PROPERTY(bool tappable MEMBER tappable FINAL)
    Q_PROPERTY(QString answersTitle MEMBER answersTitle FINAL)
    Q_PROPERTY(QVariantList answers MEMBER answers FINAL)
public:
    bool present = false; // the row carries a request
    bool pending = false;
    QString requestId;
    QString title;
    QString body;            // the trimmed form body
    QString accessibleLabel; // the pending card's: title, or title ". " body
    QString statusText;      // "2 answers", "Declined", "Replaced"
    bool answered = false;   // neither declined nor superseded: the check-mark icon
    bool tappable = false;   // answered with at least one answer
    QString answersTitle;    // "2 answers shared"
    QVariantList answers;    // {label, value} in form order

    static InteractiveAskSurfaceData of(const InteractiveRequestData &request);

    bool operator==(const InteractiveAskSurfaceData &) const = default;
};

} // namespace osvara::chat
