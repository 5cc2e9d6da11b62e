#pragma once
// AttachmentActionRunner: opens, saves and shares attachments for one view through the shared
// coordinator, busy from the start of an open or save until it is done, so a second tap does
// nothing meanwhile. Sharing does not make it busy.
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class AttachmentActionRunner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged FINAL)

public:
    explicit AttachmentActionRunner(QObject *parent = nullptr);

    bool isBusy() const { return _busy; }

    // Each returns false (and does nothing) while busy.
    Q_INVOKABLE bool open(const QString &source, const QString &fileName = {}, const QString &mimeType = {});
    Q_INVOKABLE bool save(const QString &source, const QString &fileName = {});
    Q_INVOKABLE bool saveMany(const QStringList &sources);
    Q_INVOKABLE void share(const QStringList &sources);

signals:
    void busyChanged();

private:
    void setBusy(bool busy);

    bool _busy = false;
};

} // namespace osvara::chat
