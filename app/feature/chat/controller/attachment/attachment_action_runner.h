#pragma once
// AttachmentActionRunner: opens, saves and shares attachments for one view through the shared
// coordinator, busy from the start of an open or save until it is done, so a second tap does
// nothing meanwhile. Sharing does not make it busy. Made by QML, it takes the services of the
// nearest item above it once complete.
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::chat {

struct AttachmentViewServices;

class AttachmentActionRunner : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged FINAL)

public:
    explicit AttachmentActionRunner(QObject *parent = nullptr);
    explicit AttachmentActionRunner(std::shared_ptr<const AttachmentViewServices> services,
                                    QObject *parent = nullptr);
    ~AttachmentActionRunner() override;

    bool isBusy() const { return _busy; }

    // Each returns false (and does nothing) while busy.
    Q_INVOKABLE bool open(const QString &source, const QString &fileName = {}, const QString &mimeType = {});
    Q_INVOKABLE bool save(const QString &source, const QString &fileName = {});
    Q_INVOKABLE bool saveMany(const QStringList &sources);
    Q_INVOKABLE void share(const QStringList &sources);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void busyChanged();

private:
    const AttachmentViewServices &services() const;
    void setBusy(bool busy);

    std::shared_ptr<const AttachmentViewServices> _services;

    bool _busy = false;
};

} // namespace osvara::chat
