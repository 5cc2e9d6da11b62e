/*
 * Records the default microphone into an AAC file while a second audio source measures its level.
 * start builds the capture session and, where the device allows it, the meter, whose timer drives
 * measure. stop ends the meter first and resolves once the recorder reports that it has stopped or
 * failed. cancel tears everything down, and start and the destructor rely on it for a clean slate.
 */
#include "feature/chat/controller/dictation/qt_audio_recorder.h"

#include "feature/chat/controller/dictation/dictation_keys.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QAudioSource>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <QUrl>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QMediaFormat recordingFormat()
{
    QMediaFormat format(QMediaFormat::MPEG4);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    return format;
}

} // namespace

QtAudioRecorder::QtAudioRecorder(QObject *parent) : QObject(parent)
{
    _levelTimer.setInterval(dictation_keys::levelIntervalMs);
    connect(&_levelTimer, &QTimer::timeout, this, &QtAudioRecorder::measure);
}

QtAudioRecorder::~QtAudioRecorder()
{
    cancel();
}

bool QtAudioRecorder::isEncoderSupported() const
{
    const QMediaFormat format = recordingFormat();
    // The container and the codec are both checked for encoding, since support for MPEG-4 alone
    // does not imply AAC.
    return format.isSupported(QMediaFormat::Encode) && QMediaFormat(QMediaFormat::MPEG4)
                                                           .supportedAudioCodecs(QMediaFormat::Encode)
                                                           .contains(QMediaFormat::AudioCodec::AAC);
}

core::Expected<core::Done, QString> QtAudioRecorder::start(const QString &path)
{
    // Drops any earlier session, so at most one recording exists at a time.
    cancel();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return core::unexpected(u"No microphone is connected."_s);
    _session = std::make_unique<QMediaCaptureSession>();
    _input = std::make_unique<QAudioInput>(device);
    _recorder = std::make_unique<QMediaRecorder>();
    _session->setAudioInput(_input.get());
    _session->setRecorder(_recorder.get());
    _recorder->setMediaFormat(recordingFormat());
    _recorder->setAudioBitRate(dictation_keys::bitRate);
    _recorder->setAudioSampleRate(dictation_keys::sampleRate);
    _recorder->setAudioChannelCount(dictation_keys::channels);
    _recorder->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    _recorder->setOutputLocation(QUrl::fromLocalFile(path));
    // Kept so that stop can still name the file when the recorder has already stopped by itself.
    _path = path;
    _recorder->record();
    if (_recorder->error() != QMediaRecorder::NoError) {
        // The text is copied before cancel destroys the recorder that holds it.
        const QString why = _recorder->errorString();
        cancel();
        return core::unexpected(why);
    }
    // The level meter reads the same device as 16-bit mono samples.
    QAudioFormat meter;
    meter.setSampleRate(dictation_keys::sampleRate);
    meter.setChannelCount(1);
    meter.setSampleFormat(QAudioFormat::Int16);
    // Without support for this format the recording goes on and simply reports no levels.
    if (device.isFormatSupported(meter)) {
        _levelSource = std::make_unique<QAudioSource>(device, meter);
        _levelDevice = _levelSource->start();
        _levelTimer.start();
    }
    return core::Done{};
}

void QtAudioRecorder::measure()
{
    if (!_levelDevice)
        return;
    // Reads everything buffered since the last tick, so the peak covers the whole interval.
    const QByteArray samples = _levelDevice->readAll();
    int peak = 0;
    const auto *data = reinterpret_cast<const qint16 *>(samples.constData());
    // Two bytes make one sample, and an odd last byte is ignored. Widening to int before abs
    // matters because 32768, the magnitude of the lowest sample, does not fit in qint16.
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(data[i])));
    // Full scale is 0 dBFS, so a peak of 16384 gives about -6. Silence is reported as minus
    // infinity, as the logarithm of zero has no finite value, and normalizeDictationAmplitude
    // turns it into 0.
    reportLevel(peak > 0 ? 20.0 * std::log10(double(peak) / 32768.0)
                         : -std::numeric_limits<double>::infinity());
}

void QtAudioRecorder::endLevels()
{
    _levelTimer.stop();
    // The source owns this device, so the pointer is cleared before the source is destroyed;
    // measure returns early on null.
    _levelDevice = nullptr;
    if (_levelSource)
        _levelSource->stop();
    _levelSource.reset();
}

core::Future<AudioRecorder::StopResult> QtAudioRecorder::stop()
{
    endLevels();
    // No state change would follow here, so the future is ready at once. Taking the path out means
    // that a second stop returns none.
    if (!_recorder || _recorder->recorderState() == QMediaRecorder::StoppedState) {
        const QString path = std::exchange(_path, QString());
        return core::Future<StopResult>::ready(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    }
    core::Promise<StopResult> done;
    QMediaRecorder *recorder = _recorder.get();
    // The file is complete once the recorder has stopped.
    auto settled = std::make_shared<bool>(false);
    // Connected before stop is called, so a state change raised during that call is not missed.
    // The shared flag lets whichever of the two handlers runs first resolve the promise, and the
    // other then does nothing.
    connect(recorder, &QMediaRecorder::recorderStateChanged, this,
            [this, done, settled](QMediaRecorder::RecorderState state) {
                if (state != QMediaRecorder::StoppedState || *settled)
                    return;
                *settled = true;
                // Asks the recorder for the real output file, which can differ from the requested
                // location.
                const QString local = _recorder->actualLocation().toLocalFile();
                _path.clear();
                done.resolve(local.isEmpty() ? std::nullopt : std::optional<QString>(local));
            });
    connect(recorder, &QMediaRecorder::errorOccurred, this,
            [done, settled](QMediaRecorder::Error, const QString &why) {
                if (*settled)
                    return;
                *settled = true;
                done.resolve(core::unexpected(why));
            });
    recorder->stop();
    return done.future();
}

void QtAudioRecorder::cancel()
{
    endLevels();
    if (_recorder) {
        // Disconnected before stopping, so that the handlers set up in stop do not run for a
        // discarded recording.
        _recorder->disconnect(this);
        _recorder->stop();
    }
    // The recorder and the input go before the session that refers to them.
    _recorder.reset();
    _input.reset();
    _session.reset();
    _path.clear();
}

} // namespace osvara::chat
