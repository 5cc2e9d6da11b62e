#pragma once
// VideoAttachmentPlayerController: the lightbox player of one video. It loads at once and plays
// as soon as it holds the shared playback; a platform player error reloads once, silently, from a
// fresh address at the same position, and a later one shows "Retry video". The controls hide 3 s
// after playing starts unless something keeps them: accessible navigation, scrubbing, keyboard
// focus in the bar, buffering or a paused video. Made by QML, it takes the services of the nearest
// item above it once complete, and loads then.
#include "core/async/scheduler.h"
#include "feature/chat/controller/attachment/attachment_entry_value.h"
#include "feature/chat/controller/attachment/video_phase.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::chat {

class MediaPlayerPort;
struct AttachmentViewServices;

class VideoAttachmentPlayerController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(osvara::chat::AttachmentEntryValue entry READ entry WRITE setEntry NOTIFY changed FINAL)
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY changed FINAL)
    Q_PROPERTY(bool accessibleNavigation READ accessibleNavigation WRITE setAccessibleNavigation NOTIFY
                   changed FINAL)
    Q_PROPERTY(osvara::chat::VideoPhase::Value phase READ phase NOTIFY changed FINAL)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY changed FINAL)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY changed FINAL)
    Q_PROPERTY(bool completed READ isCompleted NOTIFY changed FINAL)
    Q_PROPERTY(bool muted READ isMuted NOTIFY changed FINAL)
    Q_PROPERTY(bool controlsShown READ controlsShown NOTIFY changed FINAL)
    Q_PROPERTY(double barValue READ barValue NOTIFY changed FINAL)
    Q_PROPERTY(double barMaximum READ barMaximum NOTIFY changed FINAL)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed FINAL)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed FINAL)

public:
    static constexpr int controlsHideMs = 3000;

    explicit VideoAttachmentPlayerController(QObject *parent = nullptr);
    explicit VideoAttachmentPlayerController(std::shared_ptr<const AttachmentViewServices> services,
                                             QObject *parent = nullptr);
    ~VideoAttachmentPlayerController() override;

    const AttachmentEntryValue &entry() const { return _entry; }
    // The first valid entry starts the first load.
    void setEntry(const AttachmentEntryValue &entry);
    QObject *videoOutput() const { return _videoOutput; }
    void setVideoOutput(QObject *output);
    bool accessibleNavigation() const { return _accessibleNavigation; }
    void setAccessibleNavigation(bool on);

    VideoPhase::Value phase() const;
    bool isPlaying() const;
    bool isBuffering() const;
    bool isCompleted() const;
    bool isMuted() const;
    bool keepControls() const;
    bool controlsShown() const;
    qint64 position() const;
    qint64 duration() const;
    double barMaximum() const;
    double barValue() const;
    QString timeText() const;
    QString progressText() const;

    Q_INVOKABLE void load(bool refresh = false);
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void seekTo(double positionMs);
    Q_INVOKABLE void setScrubbing(bool scrubbing);
    Q_INVOKABLE void setFocusInControls(bool inside);
    Q_INVOKABLE void surfaceTapped();
    Q_INVOKABLE void revealControls();
    void applicationStateChanged(Qt::ApplicationState state);

    void classBegin() override;
    void componentComplete() override;

signals:
    void changed();

private:
    const AttachmentViewServices &services() const;
    void playerChanged();
    void dropPlayer();
    void cancelHideTimer();
    void controlFailed();
    void claimAndPlay(bool fromStart);

    std::shared_ptr<const AttachmentViewServices> _services;
    bool _completing = false;
    AttachmentEntryValue _entry;
    QPointer<QObject> _videoOutput;
    std::unique_ptr<MediaPlayerPort> _player;
    bool _loading = false;
    bool _error = false;
    bool _nativeRetryUsed = false;
    bool _started = false;
    quint64 _loadGeneration = 0;
    core::Scheduler::TimerId _hideTimer = 0;
    bool _controlsVisible = true;
    bool _scrubbing = false;
    bool _focusInControls = false;
    bool _accessibleNavigation = false;
    bool _lastPlaying = false;
    bool _lastBuffering = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace osvara::chat
