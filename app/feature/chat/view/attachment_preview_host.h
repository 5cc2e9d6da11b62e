#pragma once
// AttachmentPreviewHost: the chat page's side of the attachment preview. While it exists it shows
// the shared coordinator's previews: the text page of a text-like file and the dialog of a file
// that cannot be previewed here. Each preview stays open (and the asking view busy) until the
// user closes it; a new preview replaces the one still open.
#include "core/async/future.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::chat {

// What the host shows: nothing, the text page or the dialog.
struct AttachmentPreviewState {
    Q_GADGET
    QML_VALUE_TYPE(attachmentPreviewState)
    Q_PROPERTY(bool textOpen READ textOpen FINAL)
    Q_PROPERTY(bool unsupportedOpen READ unsupportedOpen FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString text MEMBER text FINAL)
    // The text escaped, kept as it is, its lines spaced by 1.55.
    Q_PROPERTY(QString spacedText READ spacedText FINAL)
    Q_PROPERTY(QString mimeType MEMBER mimeType FINAL)
    Q_PROPERTY(QString iconExtension MEMBER iconExtension FINAL)
    Q_PROPERTY(QString iconColor MEMBER iconColor FINAL)
public:
    enum class Kind { none, text, unsupported };
    Kind kind = Kind::none;
    QString title; // the file name
    QString text;
    QString path; // the text page's prepared file
    QString mimeType;
    QString locator; // the dialog's attachment
    QString iconExtension;
    QString iconColor;
    bool textOpen() const { return kind == Kind::text; }
    QString spacedText() const;
    bool unsupportedOpen() const { return kind == Kind::unsupported; }
    bool operator==(const AttachmentPreviewState &) const = default;
};

class AttachmentPreviewHost : public QObject, public QQmlParserStatus, public AttachmentPreviewPresenter {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(osvara::chat::AttachmentPreviewState state READ state NOTIFY stateChanged FINAL)
public:
    explicit AttachmentPreviewHost(QObject *parent = nullptr);
    ~AttachmentPreviewHost() override;

    void classBegin() override {}
    void componentComplete() override;

    // The coordinator it serves (the shared one unless a test gives one).
    void setCoordinator(AttachmentPreviewCoordinator *coordinator);

    const AttachmentPreviewState &state() const { return _state; }

    core::Future<core::Done> showText(const QString &title, const QString &text,
                                      const QString &path) override;
    core::Future<core::Done> showUnsupported(const QString &fileName, const QString &mimeType,
                                             const QString &locator) override;

    // Closes what is open.
    Q_INVOKABLE void close();
    // The text page's "Share file": the prepared file.
    Q_INVOKABLE void shareText();
    // The dialog's "Share" and "Save": each closes the dialog first.
    Q_INVOKABLE void shareFile();
    Q_INVOKABLE void saveFile();

signals:
    void stateChanged();

private:
    core::Future<core::Done> open(AttachmentPreviewState next);
    void setState(AttachmentPreviewState next);

    AttachmentPreviewCoordinator *_coordinator = nullptr;
    bool _installed = false;
    AttachmentPreviewState _state;
    std::optional<core::Promise<core::Done>> _pending;
};

} // namespace osvara::chat
