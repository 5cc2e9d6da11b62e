#pragma once
// PictureZoom: the zoom of one picture on screen, 1 to 4 times: a wheel step or a pinch multiplies
// it, a double tap goes to 2.5 times from the base zoom and back to it otherwise.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class PictureZoom : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged FINAL)
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY zoomChanged FINAL)

public:
    static constexpr double minZoom = 1.0;
    static constexpr double maxZoom = 4.0;
    static constexpr double doubleTapZoom = 2.5;

    explicit PictureZoom(QObject *parent = nullptr);
    ~PictureZoom() override;

    // Within 1 and 4; the base zoom for a value that is not a number.
    static double clamped(double zoom);
    static bool isZoomed(double zoom) { return zoom > 1.01; }
    // Where a double tap goes from that zoom.
    static double toggled(double zoom) { return isZoomed(zoom) ? minZoom : doubleTapZoom; }

    double zoom() const { return _zoom; }
    void setZoom(double zoom);
    bool zoomed() const { return isZoomed(_zoom); }
    Q_INVOKABLE void zoomBy(double factor) { setZoom(_zoom * factor); }
    Q_INVOKABLE void toggleZoom() { setZoom(toggled(_zoom)); }
    Q_INVOKABLE void reset() { setZoom(minZoom); }

signals:
    void zoomChanged();

private:
    double _zoom = minZoom;
};

} // namespace osvara::chat
