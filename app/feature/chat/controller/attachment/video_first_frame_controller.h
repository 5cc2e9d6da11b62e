#pragma once
// VideoFirstFrameController: the still of a video tile without a poster image: a muted player
// that loads the video once, seeks to a fifth of it (at most one second in) and holds that frame;
// it never plays. A failure leaves "Preview unavailable" on the placeholder. Made by QML, it takes the
// services of the nearest item above it once complete, and loads then.
#include "feature/chat/controller/attachment/attachment_entry_value.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::chat {

class MediaPlayerPort;
struct AttachmentViewServices;

class VideoFirstFrameController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(osvara::chat::AttachmentEntryValue entry READ entry WRITE setEntry NOTIFY changed FINAL)
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY changed FINAL)
    Q_PROPERTY(bool ready READ isReady NOTIFY changed FINAL)
    Q_PROPERTY(bool failed READ isFailed NOTIFY changed FINAL)

public:
    explicit VideoFirstFrameController(QObject *parent = nullptr);
    explicit VideoFirstFrameController(std::shared_ptr<const AttachmentViewServices> services,
                                       QObject *parent = nullptr);
    ~VideoFirstFrameController() override;

    // The frame's time: a fifth of the duration, rounded, within 0..1000 ms.
    static qint64 frameTimeMs(qint64 durationMs);

    const AttachmentEntryValue &entry() const { return _entry; }
    // The first valid entry starts the one load.
    void setEntry(const AttachmentEntryValue &entry);
    QObject *videoOutput() const { return _videoOutput; }
    void setVideoOutput(QObject *output);
    bool isReady() const { return _ready; }
    bool isFailed() const { return _failed; }

    void classBegin() override;
    void componentComplete() override;

signals:
    void changed();

private:
    const AttachmentViewServices &services() const;
    void load();
    void fail(const QString &errorType);

    std::shared_ptr<const AttachmentViewServices> _services;
    bool _completing = false;
    AttachmentEntryValue _entry;
    QPointer<QObject> _videoOutput;
    std::unique_ptr<MediaPlayerPort> _player;
    bool _started = false;
    bool _ready = false;
    bool _failed = false;
};

} // namespace osvara::chat
