#pragma once
// RoundedPicture: the app's one loader of pictures named from outside, drawn inside a rounded outline
// with a radius of its own per corner, over a backdrop colour (a diagonal gradient when a second
// colour is given) and under a scrim. It loads an https address, a plain http one only from this
// computer (the local stand-in), the app's own resources, and a local file only when the view says
// that file was vetted (`localFileAllowed`); anything else (data:, file: from a server, http across
// the network, any redirect to such) ends in Error without a request. At most `maxBytes` are read,
// and the picture is decoded off the UI thread at most `decodeWidth` pixels wide (never larger than
// a bounded size), then fills the outline (cover) or fits inside it (contain). The last picture stays
// on screen until a new address has decoded. A network address whose fetch failed fails again at
// once for `failureMemoryMs` instead of being asked again (a broken logo in a list shown again and
// again). Painted through QPainter, so the corners are antialiased on every scene graph backend;
// without a source it is a rounded box.
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QIODevice;
class QNetworkReply;
class QPainterPath;

namespace osvara::shared {

class RoundedPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY sourceChanged FINAL)
    Q_PROPERTY(
        bool localFileAllowed READ localFileAllowed WRITE setLocalFileAllowed NOTIFY sourceChanged FINAL)
    Q_PROPERTY(bool contain READ contain WRITE setContain NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal topLeftRadius READ topLeftRadius WRITE setTopLeftRadius NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(
        qreal topRightRadius READ topRightRadius WRITE setTopRightRadius NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(
        qreal bottomLeftRadius READ bottomLeftRadius WRITE setBottomLeftRadius NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal bottomRightRadius READ bottomRightRadius WRITE setBottomRightRadius NOTIFY
                   appearanceChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor gradientColor READ gradientColor WRITE setGradientColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor scrimColor READ scrimColor WRITE setScrimColor NOTIFY appearanceChanged FINAL)
    // How far the view is scaled up (a zoomed gallery page): the texture grows with it, so a zoomed
    // picture stays sharp.
    Q_PROPERTY(qreal zoom READ zoom WRITE setZoom NOTIFY appearanceChanged FINAL)
    // A video's frames drawn in place of the source (a VideoOutput's sink, the output itself hidden).
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY sourceChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(QSize pixelSize READ pixelSize NOTIFY statusChanged FINAL)

public:
    // The values of Image.status, so views read both alike.
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    static constexpr qint64 maxBytes = 40 * 1024 * 1024;
    // No decoded picture exceeds this many pixels a side.
    static constexpr int maxDecodedSide = 4096;
    static constexpr int transferTimeoutMs = 30'000;
    static constexpr qint64 failureMemoryMs = 60'000;

    explicit RoundedPicture(QQuickItem *parent = nullptr);
    ~RoundedPicture() override;

    QUrl source() const { return _source; }
    void setSource(const QUrl &source);
    int decodeWidth() const { return _decodeWidth; }
    void setDecodeWidth(int width);
    bool localFileAllowed() const { return _localFileAllowed; }
    void setLocalFileAllowed(bool allowed);
    bool contain() const { return _contain; }
    void setContain(bool contain);
    qreal topLeftRadius() const { return _topLeft; }
    void setTopLeftRadius(qreal radius);
    qreal topRightRadius() const { return _topRight; }
    void setTopRightRadius(qreal radius);
    qreal bottomLeftRadius() const { return _bottomLeft; }
    void setBottomLeftRadius(qreal radius);
    qreal bottomRightRadius() const { return _bottomRight; }
    void setBottomRightRadius(qreal radius);
    QColor color() const { return _color; }
    void setColor(const QColor &color);
    QColor gradientColor() const { return _gradientColor; }
    void setGradientColor(const QColor &color);
    QColor scrimColor() const { return _scrimColor; }
    void setScrimColor(const QColor &color);
    QVideoSink *videoSink() const { return _videoSink; }
    void setVideoSink(QVideoSink *sink);
    qreal zoom() const { return _zoom; }
    void setZoom(qreal zoom);
    Status status() const { return _status; }
    QSize pixelSize() const { return _pixelSize; }
    // The decoded picture drawn now (null when none).
    QImage picture() const { return _picture; }

    // The outline of a box of that size with those corner radii, each radius at most half of the
    // shorter side.
    static QPainterPath outline(QSizeF size, qreal topLeft, qreal topRight, qreal bottomRight,
                                qreal bottomLeft);
    // Where a picture of that pixel size lands in a box: covering it (centred, cropped) or inside it.
    static QRectF placement(QSize picture, QSizeF box, bool contain);
    // Whether the loader fetches that address at all (the rule above).
    static bool admits(const QUrl &url, bool localFileAllowed);
    // Reads a picture, scaled down to at most `width` pixels wide when given (0: full size); an SVG
    // drawing is rendered at that width.
    static QImage decode(QIODevice *device, int width);
    // The monotonic milliseconds failures are remembered by (tests); an empty function restores
    // the steady clock.
    static void setClock(std::function<qint64()> clock);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void appearanceChanged();
    void statusChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void restart();
    void load();
    void startDecode(QByteArray bytes, const QString &path, const QString &key, quint64 generation);
    void settle(const QImage &image, quint64 generation);
    void setStatus(Status status);
    void setAppearance(auto &field, auto value);
    void dropReply();
    void updateTextureSize();

    QUrl _source;
    int _decodeWidth = 0;
    bool _localFileAllowed = false;
    bool _contain = false;
    qreal _topLeft = 0;
    qreal _topRight = 0;
    qreal _bottomLeft = 0;
    qreal _bottomRight = 0;
    QColor _color = Qt::transparent;
    QColor _gradientColor;
    QColor _scrimColor = Qt::transparent;
    qreal _zoom = 1;
    Status _status = Null;
    QSize _pixelSize;
    QImage _picture;
    QPointer<QNetworkReply> _reply;
    QPointer<QVideoSink> _videoSink;
    quint64 _generation = 0;
    bool _restartQueued = false;
};

} // namespace osvara::shared
