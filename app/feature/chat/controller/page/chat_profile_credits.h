#pragma once
// ChatProfileCredits: what the chat page reads of the profile and the credit balance: the user's
// full name (the greeting), the balance and a revision raised after every successful balance load.
// UI thread only.
#include <QObject>
#include <QString>

namespace osvara::chat {

class ChatProfileCredits : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString fullName() const = 0;
    virtual qint64 balanceCredits() const = 0;
    virtual int successfulLoadRevision() const = 0;

    // Fetches the profile and keeps its full name.
    virtual void refreshUser() = 0;
    // Fetches the balance; calls while one runs share it.
    virtual void loadCredits() = 0;

signals:
    // The name, the balance or the revision changed.
    void changed();
};

} // namespace osvara::chat
