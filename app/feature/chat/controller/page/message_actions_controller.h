#pragma once
// MessageActionsController: the actions on one of the user's own messages. It opens over a
// pressed bubble with a preview (two lines and the relative time) and the panel placed from the
// bubble's width; "Copy Message" puts the text on the clipboard, "Select Text" opens the text in a
// sheet, "Delete Message" asks first and deletes once (a second tap while one runs starts
// nothing). A refused delete closes with "Unable to delete message"; a delete that fails on the
// way keeps the actions open. UI thread only.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/exception/qent_app_exception.h"
#include "feature/chat/model/chat_message.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace osvara::chat {

class MessageActionsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat page controller")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed FINAL)
    Q_PROPERTY(QString messageId READ messageId NOTIFY changed FINAL)
    Q_PROPERTY(QString text READ text NOTIFY changed FINAL)
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY changed FINAL)
    Q_PROPERTY(double alignment READ alignment NOTIFY changed FINAL)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed FINAL)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY changed FINAL)
    Q_PROPERTY(bool selectSheetOpen READ selectSheetOpen NOTIFY changed FINAL)
    Q_PROPERTY(QString selectSheetText READ selectSheetText NOTIFY changed FINAL)
public:
    using DeleteResult = core::Expected<bool, core::QentAppException>;
    struct Ports {
        std::function<SharedRows()> messages;
        std::function<core::Future<DeleteResult>(const ChatMessage &)> deleteMessage;
        std::function<void(const QString &)> copyText;
        std::function<void(const QString &)> showSuccess;
        std::function<void(const QString &)> showError;
        // The relative time of a moment ("10:42", "yesterday").
        std::function<QString(const std::optional<ChatDateTime> &)> timeLabel;
        // A delete that failed on the way (logged).
        std::function<void(const core::QentAppException &)> deleteFailed;
    };

    explicit MessageActionsController(Ports ports, QObject *parent = nullptr);

    bool isOpen() const { return _message.has_value(); }
    QString messageId() const { return _message ? _message->id : QString(); }
    QString text() const { return _message ? _message->content.text : QString(); }
    QString timeLabel() const { return _timeLabel; }
    double alignment() const { return _alignment; }
    bool deleting() const { return _deleting; }
    bool confirmingDelete() const { return _confirming; }
    bool selectSheetOpen() const { return _selectOpen; }
    QString selectSheetText() const { return _selectText; }

    // Opens over the row with this id (an unknown id opens nothing).
    Q_INVOKABLE void openFor(const QString &messageId, double bubbleWidth, double availableWidth);
    Q_INVOKABLE void close();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void selectText();
    Q_INVOKABLE void closeSelectSheet();
    // "Delete Message": asks for confirmation unless a delete runs.
    Q_INVOKABLE void requestDelete();
    // The confirmation's answer: true deletes.
    Q_INVOKABLE void answerDelete(bool confirmed);

signals:
    void changed();

private:
    void setChanged() { emit changed(); }

    Ports _ports;
    std::optional<ChatMessage> _message;
    QString _timeLabel;
    double _alignment = 0;
    bool _deleting = false;
    bool _confirming = false;
    bool _selectOpen = false;
    QString _selectText;
    int _generation = 0;
};

} // namespace osvara::chat
