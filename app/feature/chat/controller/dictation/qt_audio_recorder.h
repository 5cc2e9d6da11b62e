#pragma once
// QtAudioRecorder: the microphone recorder on QtMultimedia. A capture session with the default
// audio input records AAC into an MPEG-4 file through QMediaRecorder; a parallel QAudioSource
// measures the input's peak level every 120 ms. Qt 6.4 offers no gain, echo or noise controls, so
// the input is recorded as the system delivers it. UI thread only.
#include "feature/chat/controller/dictation/audio_recorder.h"

#include <QObject>
#include <QTimer>
#include <memory>

class QAudioInput;
class QAudioSource;
class QIODevice;
class QMediaCaptureSession;
class QMediaRecorder;

namespace osvara::chat {

class QtAudioRecorder final : public QObject, public AudioRecorder {
    Q_OBJECT
public:
    explicit QtAudioRecorder(QObject *parent = nullptr);
    ~QtAudioRecorder() override;

    bool isEncoderSupported() const override;
    core::Expected<core::Done, QString> start(const QString &path) override;
    core::Future<StopResult> stop() override;
    void cancel() override;

private:
    void measure();
    void endLevels();

    std::unique_ptr<QMediaCaptureSession> _session;
    std::unique_ptr<QAudioInput> _input;
    std::unique_ptr<QMediaRecorder> _recorder;
    std::unique_ptr<QAudioSource> _levelSource;
    QIODevice *_levelDevice = nullptr; // owned by _levelSource
    QTimer _levelTimer;
    QString _path;
};

} // namespace osvara::chat
