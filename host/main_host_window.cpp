#include "host/main_host_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace osvara::host {

MainHostWindow::MainHostWindow(QWindow *parent) : QQuickView(parent)
{
    setTitle(u"Osvara"_s);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
    setColor(QColor(0xF7, 0xF7, 0xF5));
}

void MainHostWindow::restoreFrame()
{
    QSettings settings;
    const QRect stored = settings.value(kAutosaveName + u"/frame"_s).toRect();
    QRect frame = stored;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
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
    if (windowStates() & Qt::WindowMinimized)
        setWindowStates(windowStates() & ~Qt::WindowMinimized);
    show();
    raise();
    requestActivate();
}

bool MainHostWindow::event(QEvent *e)
{
    if (e->type() == QEvent::Close || e->type() == QEvent::Move || e->type() == QEvent::Resize) {
        if (isVisible() && _keepsFrame)
            saveFrame();
    }
    return QQuickView::event(e);
}

} // namespace osvara::host
