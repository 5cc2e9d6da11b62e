#pragma once
// AttachmentImageSource: what an attachment picture draws from. A private locator is resolved to
// a short-lived address (a cached one draws at once); a failed load resolves it once more with
// fresh access, then the fallback shows. Web addresses draw as they are; local paths and "file:"
// addresses only when the user attached that file in this session. A resolution that finishes
// after the source changed is dropped.
#include "feature/chat/controller/attachment/image_phase.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class AttachmentImageSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QUrl url READ url NOTIFY changed FINAL)
    Q_PROPERTY(osvara::chat::ImagePhase::Value phase READ phase NOTIFY changed FINAL)
    Q_PROPERTY(bool svg READ isSvg NOTIFY sourceChanged FINAL)

public:
    explicit AttachmentImageSource(QObject *parent = nullptr);

    const QString &source() const { return _source; }
    void setSource(const QString &source);
    const QUrl &url() const { return _url; }
    ImagePhase::Value phase() const;
    bool isSvg() const;

    // The picture at url failed to load or decode.
    Q_INVOKABLE void reportLoadError();

signals:
    void sourceChanged();
    void changed();

private:
    void configure();
    void resolve(quint64 generation, bool forceRefresh);
    bool isPrivate() const;
    void setUrlFromAddress(const QString &address);

    QString _source;
    QUrl _url;
    bool _loading = false;
    bool _failed = false;
    bool _retried = false;
    quint64 _generation = 0;
};

} // namespace osvara::chat
