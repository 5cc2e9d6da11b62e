#pragma once
// AudioAttachmentCardController: the inline player of one audio attachment. Nothing loads until
// the first press of play; playing claims the shared playback, so starting one card pauses any
// other player; the waveform seeks, the newest seek alone writing its result; a speed chosen
// before the first play applies when it loads. Every failure ends in "Tap to retry" and one
// failure line, never a toast. Made by QML, it takes the services of the nearest item above it
// once complete.
#include "feature/chat/controller/attachment/attachment_entry_value.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace osvara::chat {

class MediaPlayerPort;
struct AttachmentViewServices;

class AudioAttachmentCardController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(osvara::chat::AttachmentEntryValue entry READ entry WRITE setEntry NOTIFY changed FINAL)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed FINAL)
    Q_PROPERTY(QString stateLabel READ stateLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString message READ message NOTIFY changed FINAL)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed FINAL)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed FINAL)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed FINAL)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY changed FINAL)
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed FINAL)
    Q_PROPERTY(bool failed READ isFailed NOTIFY changed FINAL)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY changed FINAL)
    Q_PROPERTY(bool canPress READ canPress NOTIFY changed FINAL)
    Q_PROPERTY(bool seekEnabled READ seekEnabled NOTIFY changed FINAL)
    Q_PROPERTY(double speed READ speed NOTIFY changed FINAL)
    Q_PROPERTY(double barValue READ barValue NOTIFY changed FINAL)
    Q_PROPERTY(double barMaximum READ barMaximum NOTIFY changed FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY changed FINAL)
    Q_PROPERTY(QList<double> levels READ levels NOTIFY changed FINAL)
    Q_PROPERTY(qint64 position READ position NOTIFY changed FINAL)

public:
    explicit AudioAttachmentCardController(QObject *parent = nullptr);
    explicit AudioAttachmentCardController(std::shared_ptr<const AttachmentViewServices> services,
                                           QObject *parent = nullptr);
    ~AudioAttachmentCardController() override;

    const AttachmentEntryValue &entry() const { return _entry; }
    void setEntry(const AttachmentEntryValue &entry);

    QString fileName() const;
    QString stateLabel() const { return _entry.stateLabel(); }
    QString message() const;
    QString tooltip() const;
    QString timeText() const;
    QString progressText() const;
    bool isPlaying() const;
    bool isBusy() const;
    bool isFailed() const { return _failed; }
    bool isLoaded() const { return _loaded; }
    bool canPress() const { return stateLabel().isEmpty() && !_loading; }
    bool seekEnabled() const;
    double speed() const { return _speed; }
    qint64 duration() const;
    qint64 position() const { return _position; }
    double barMaximum() const;
    double barValue() const;
    double progress() const { return barValue() / barMaximum(); }
    QList<double> levels() const;

    // The waveform's bars for a width: a list of {x, value}.
    Q_INVOKABLE QVariantList waveformBars(double width) const;
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void beginSeek(double value);
    Q_INVOKABLE void updateSeek(double value);
    Q_INVOKABLE void commitSeek(double value);
    // "download", or a speed as a decimal text ("1.5").
    Q_INVOKABLE void selectAction(const QString &action);
    // Anything but active pauses; nothing resumes by itself.
    void applicationStateChanged(Qt::ApplicationState state);

    void classBegin() override;
    void componentComplete() override;

signals:
    void changed();

private:
    const AttachmentViewServices &services() const;
    void ensurePlayer();
    void load(std::function<void(bool)> next);
    void startOrPause();
    void fail(const QString &stage, const QString &errorType);
    void finish();

    std::shared_ptr<const AttachmentViewServices> _services;
    bool _completing = false;
    AttachmentEntryValue _entry;
    std::unique_ptr<MediaPlayerPort> _player;
    bool _loading = false;
    bool _failed = false;
    bool _loaded = false;
    double _speed = 1.0;
    qint64 _position = 0;
    qint64 _duration = 0;
    std::optional<double> _dragValue;
    bool _seeking = false;
    quint64 _seekGeneration = 0;
    // Guards callbacks against a card that went away.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace osvara::chat
