#pragma once
// AttachmentImageSource: what an attachment picture draws from. A private locator is resolved to
// a short-lived address (a cached one draws at once); a failed load resolves it once more with
// fresh access, then the fallback shows. Web addresses draw as they are; local paths and "file:"
// addresses only when the user attached that file in this session. A resolution that finishes
// after the source changed is dropped. Made by QML, it takes the services of the nearest item
// above it once complete, and starts then.
#include "feature/chat/controller/attachment/image_phase.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::chat {

struct AttachmentViewServices;

class AttachmentImageSource : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QUrl url READ url NOTIFY changed FINAL)
    Q_PROPERTY(osvara::chat::ImagePhase::Value phase READ phase NOTIFY changed FINAL)
    Q_PROPERTY(bool svg READ isSvg NOTIFY sourceChanged FINAL)

public:
    explicit AttachmentImageSource(QObject *parent = nullptr);
    explicit AttachmentImageSource(std::shared_ptr<const AttachmentViewServices> services,
                                   QObject *parent = nullptr);
    ~AttachmentImageSource() override;

    const QString &source() const { return _source; }
    void setSource(const QString &source);
    const QUrl &url() const { return _url; }
    ImagePhase::Value phase() const;
    bool isSvg() const;

    // The picture at url failed to load or decode.
    Q_INVOKABLE void reportLoadError();

    void classBegin() override;
    void componentComplete() override;

signals:
    void sourceChanged();
    void changed();

private:
    const AttachmentViewServices &services() const;
    void configure();
    void resolve(quint64 generation, bool forceRefresh);
    bool isPrivate() const;
    void setUrlFromAddress(const QString &address);

    std::shared_ptr<const AttachmentViewServices> _services;
    bool _completing = false;
    bool _configurePending = false;
    QString _source;
    QUrl _url;
    bool _loading = false;
    bool _failed = false;
    bool _retried = false;
    quint64 _generation = 0;
};

} // namespace osvara::chat
