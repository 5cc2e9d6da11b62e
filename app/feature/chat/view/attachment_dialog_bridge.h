#pragma once
// AttachmentDialogBridge: lends the page's save and folder dialogs to the attachment save flow.
// While it exists, the desktop attachment platform asks it for a file or a folder; the QML side
// opens its dialog on the request signal and answers with chosen() or dismissed().
#include "core/async/future.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::chat {

class DesktopAttachmentPlatform;

class AttachmentDialogBridge : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged FINAL)
public:
    explicit AttachmentDialogBridge(QObject *parent = nullptr);
    ~AttachmentDialogBridge() override;

    void classBegin() override {}
    void componentComplete() override;

    // The platform it installs into (the shared preview coordinator's unless a test gives one).
    void setPlatform(DesktopAttachmentPlatform *platform) { _platform = platform; }

    // The folder a save proposes: the desktop's download folder when it exists, else the home folder.
    static QString proposedFolder();
    static QUrl proposedLocation(const QString &name);

    bool waiting() const { return _pending.has_value(); }
    Q_INVOKABLE void chosen(const QUrl &location);
    Q_INVOKABLE void dismissed();

signals:
    // The proposed location is the name in the proposed folder.
    void saveFileRequested(const QString &title, const QUrl &proposedLocation);
    void folderRequested();
    void waitingChanged();

private:
    core::Future<std::optional<QString>> ask(bool folder, const QString &title, const QString &proposedName);
    void answer(const std::optional<QString> &path);

    DesktopAttachmentPlatform *_platform = nullptr;
    bool _installed = false;
    std::optional<core::Promise<std::optional<QString>>> _pending;
};

} // namespace osvara::chat
