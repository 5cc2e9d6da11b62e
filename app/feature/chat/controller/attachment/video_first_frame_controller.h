#pragma once
// VideoFirstFrameController: the still of a video tile without a poster image: a muted player
// that loads the video once, seeks to a fifth of it (at most one second in) and holds that frame;
// it never plays. A failure leaves "Preview unavailable" on the placeholder.
#include "feature/chat/controller/attachment/attachment_entry_value.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::chat {

class MediaPlayerPort;

class VideoFirstFrameController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(osvara::chat::AttachmentEntryValue entry READ entry WRITE setEntry NOTIFY changed FINAL)
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY changed FINAL)
    Q_PROPERTY(bool ready READ isReady NOTIFY changed FINAL)
    Q_PROPERTY(bool failed READ isFailed NOTIFY changed FINAL)

public:
    explicit VideoFirstFrameController(QObject *parent = nullptr);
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

signals:
    void changed();

private:
    void load();
    void fail(const QString &errorType);

    AttachmentEntryValue _entry;
    QPointer<QObject> _videoOutput;
    std::unique_ptr<MediaPlayerPort> _player;
    bool _started = false;
    bool _ready = false;
    bool _failed = false;
};

} // namespace osvara::chat
