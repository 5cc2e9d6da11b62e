/*
 * Sets up the main window, keeps its frame in QSettings and raises it on demand. The event handler
 * drives two of these parts: a new platform surface gets its native background, and close, move
 * and resize events store the geometry. Events on a hidden window are not stored, so restoreFrame
 * can place the window before the first show without overwriting the stored frame.
 */
#include "host/main_host_window.h"

#include "core/theme/app_theme.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QSettings>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace osvara::host {

MainHostWindow::MainHostWindow(QWindow *parent) : QQuickView(parent)
{
    setTitle(u"Osvara"_s);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
    // Set before a platform surface exists, because paintNativeBackground reads this colour when
    // one is created.
    setColor(core::AppTheme::firstFrameBackground());
}

void MainHostWindow::paintNativeBackground()
{
    // The X server fills a newly mapped window with its background before the first frame arrives;
    // without one the window shows whatever was beneath it.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // There is no X11 interface on other platforms such as Wayland, and the step is skipped there.
    if (!x11 || !x11->connection())
        return;
    const QColor c = color();
    // Full alpha, then red, green and blue: 0x12, 0x34 and 0x56 give 0xFF123456.
    const uint32_t pixel =
        0xFF000000u | (uint32_t(c.red()) << 16) | (uint32_t(c.green()) << 8) | uint32_t(c.blue());
    xcb_change_window_attributes(x11->connection(), xcb_window_t(winId()), XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(x11->connection());
}

void MainHostWindow::restoreFrame()
{
    QSettings settings;
    const QRect stored = settings.value(kAutosaveName + u"/frame"_s).toRect();
    QRect frame = stored;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    // A first run reads a null, invalid rectangle. With 1920 by 1080 available at the origin, the
    // default is 1280 by 820 around (959, 539), so its corner is at (319, 129).
    if (!frame.isValid() || !available.intersects(frame)) {
        const QSize size(qMin(1280, available.width()), qMin(820, available.height()));
        frame = QRect(available.center() - QPoint(size.width() / 2, size.height() / 2), size);
    }
    frame.setWidth(qMax(frame.width(), kMinimumWidth));
    frame.setHeight(qMax(frame.height(), kMinimumHeight));
    setGeometry(frame);
}

void MainHostWindow::saveFrame() const
{
    QSettings settings;
    settings.setValue(kAutosaveName + u"/frame"_s, geometry());
}

void MainHostWindow::bringToFront()
{
    // Clears just the minimized bit, so a maximized window comes back maximized.
    if (windowStates() & Qt::WindowMinimized)
        setWindowStates(windowStates() & ~Qt::WindowMinimized);
    show();
    raise();
    requestActivate();
}

bool MainHostWindow::event(QEvent *e)
{
    if (e->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent *>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
        paintNativeBackground();
    // Done before the base class handles the event: an accepted close hides the window, and
    // isVisible would then be false.
    if (e->type() == QEvent::Close || e->type() == QEvent::Move || e->type() == QEvent::Resize) {
        if (isVisible() && _keepsFrame)
            saveFrame();
    }
    return QQuickView::event(e);
}

} // namespace osvara::host
