#include "shared/qent_theme_mode_wrapper.h"

#include "core/engine/qent_engine.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQuickWindow>

namespace osvara::shared {

using namespace osvara::core;

namespace {
// The most recently created wrapper: the theme for items outside any wrapper's tree (popups).
QPointer<QentThemeModeWrapper> &lastWrapper()
{
    static QPointer<QentThemeModeWrapper> wrapper;
    return wrapper;
}
} // namespace

QentThemeAttached::QentThemeAttached(QObject *attachee)
    : QObject(attachee), _item(qobject_cast<QQuickItem *>(attachee))
{
    if (_item) {
        connect(_item, &QQuickItem::parentChanged, this, &QentThemeAttached::resolve);
        connect(_item, &QQuickItem::windowChanged, this, &QentThemeAttached::resolve);
    }
    resolve();
}

void QentThemeAttached::resolve()
{
    QentThemeModeWrapper *found = nullptr;
    for (QQuickItem *p = _item; p; p = p->parentItem()) {
        if (auto *w = qobject_cast<QentThemeModeWrapper *>(p)) {
            found = w;
            break;
        }
    }
    if (!found)
        found = lastWrapper();
    if (found == _wrapper)
        return;
    const bool before = dark();
    disconnect(_wrapperConnection);
    _wrapper = found;
    if (_wrapper)
        _wrapperConnection =
            connect(_wrapper, &QentThemeModeWrapper::themeChanged, this, &QentThemeAttached::changed);
    if (before != dark())
        emit changed();
}

bool QentThemeAttached::dark() const
{
    return _wrapper ? _wrapper->dark() : true;
}

ColorStyles QentThemeAttached::colors() const
{
    return AppColors::getThemeColor(dark());
}

const ColorTokens &QentThemeAttached::tokens() const
{
    return ColorTokens::of(dark());
}

ThemeData QentThemeAttached::theme() const
{
    return AppTheme::toThemeData(dark(), QentEngine::style());
}

QentThemeModeWrapper::QentThemeModeWrapper(QQuickItem *parent)
    : QQuickItem(parent), _manager(QentThemeManager::instance())
{
    lastWrapper() = this;
    _mode = _manager.themeMode();
    _systemDark = systemPrefersDark();
    connect(&_manager, &QentThemeManager::changed, this, &QentThemeModeWrapper::rebuild);
    connect(this, &QQuickItem::windowChanged, this, &QentThemeModeWrapper::onWindowChanged);
    qGuiApp->installEventFilter(this);
}

QentThemeModeWrapper::~QentThemeModeWrapper()
{
    // The item base leaves its window after this part is gone; its windowChanged must not reach us then.
    disconnect(this, &QQuickItem::windowChanged, this, &QentThemeModeWrapper::onWindowChanged);
    disconnect(_frameConnection);
}

bool QentThemeModeWrapper::systemPrefersDark()
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool QentThemeModeWrapper::dark() const
{
    switch (_mode) {
    case ThemeMode::light:
        return false;
    case ThemeMode::dark:
        return true;
    case ThemeMode::system:
        break;
    }
    // The desktop's stated scheme first; without one, its palette as the application reads it.
    return _manager.desktopPrefersDark().value_or(_systemDark);
}

ThemeData QentThemeModeWrapper::theme() const
{
    return AppTheme::toThemeData(dark(), QentEngine::style());
}

void QentThemeModeWrapper::componentComplete()
{
    QQuickItem::componentComplete();
    initializeTheme();
}

void QentThemeModeWrapper::initializeTheme()
{
    // The first build uses the manager's current option (dark); the loaded one follows on the next turn.
    _manager.initialize().onFinished(this, [this](const Done &) {
        _loaded = true;
        rebuild();
    });
}

void QentThemeModeWrapper::onWindowChanged(QQuickWindow *window)
{
    disconnect(_frameConnection);
    if (!window || _firstFrameShown)
        return;
    _frameConnection = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            disconnect(_frameConnection);
            _firstFrameShown = true;
            rebuild();
        },
        Qt::QueuedConnection);
}

void QentThemeModeWrapper::rebuild()
{
    // The very first frame is drawn dark; a mode loaded before it is applied right after it.
    if (!_firstFrameShown && window())
        return;
    _mode = _manager.themeMode();
    emit themeChanged();
}

bool QentThemeModeWrapper::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == qGuiApp && e->type() == QEvent::ApplicationPaletteChange) {
        const bool before = dark();
        _systemDark = systemPrefersDark();
        if (before != dark())
            emit themeChanged();
    }
    return QQuickItem::eventFilter(watched, e);
}

} // namespace osvara::shared
