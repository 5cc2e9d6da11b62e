/*
 * Keeps a page index inside the entry list and ties the fullscreen flag to a window. Whenever a
 * window is made full screen its earlier state is saved first, and restoreWindow hands it back
 * once, on leaving fullscreen, on a change of window or on destruction.
 */
#include "feature/chat/controller/attachment/media_gallery_state.h"

#include <QQmlEngine>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

MediaGalleryState::MediaGalleryState(QObject *parent) : QObject(parent)
{
    // A member: QML reads it but never owns it.
    QQmlEngine::setObjectOwnership(&_zoom, QQmlEngine::CppOwnership);
}

MediaGalleryState::~MediaGalleryState()
{
    restoreWindow();
}

void MediaGalleryState::setWindow(QWindow *window)
{
    if (window == _window)
        return;
    // The old window gets its state back before the pointer moves, because the saved state belongs
    // to that window.
    restoreWindow();
    _window = window;
    // Fullscreen may have been turned on before a window was known; the new window then joins it
    // here.
    if (_fullscreen && _window) {
        _windowStateBefore = _window->windowStates();
        _window->setWindowStates(Qt::WindowFullScreen);
    }
    emit windowChanged();
}

void MediaGalleryState::restoreWindow()
{
    if (!_windowStateBefore)
        return;
    const Qt::WindowStates before = *_windowStateBefore;
    // Cleared before use, so a second call does nothing. The window itself may already be gone,
    // which the weak pointer shows.
    _windowStateBefore.reset();
    if (_window)
        _window->setWindowStates(before);
}

void MediaGalleryState::setEntries(const QVariantList &entries)
{
    _entries = entries;
    // The inner max keeps the upper bound at 0 for an empty list. With the index at 4 and three
    // new entries, it becomes 2.
    _index = std::clamp(_index, 0, std::max(0, int(_entries.size()) - 1));
    emit changed();
}

void MediaGalleryState::setIndex(int index)
{
    const int next = std::clamp(index, 0, std::max(0, int(_entries.size()) - 1));
    if (next == _index)
        return;
    _index = next;
    _zoom.reset();
    emit changed();
}

void MediaGalleryState::setFullscreen(bool on)
{
    if (on == _fullscreen)
        return;
    if (on && _window) {
        _windowStateBefore = _window->windowStates();
        _window->setWindowStates(Qt::WindowFullScreen);
    } else if (!on) {
        restoreWindow();
    }
    _fullscreen = on;
    emit changed();
}

QString MediaGalleryState::counterText() const
{
    // Index 1 of 5 entries reads "2 / 5"; an empty list gives no text either.
    if (_entries.size() <= 1)
        return {};
    return QString::number(_index + 1) + u" / "_s + QString::number(_entries.size());
}

AttachmentEntryValue MediaGalleryState::current() const
{
    if (_index < 0 || _index >= _entries.size())
        return {};
    return _entries.at(_index).value<AttachmentEntryValue>();
}

QSizeF MediaGalleryState::lightboxSize(double maxWidth, double maxHeight, double verticalInsets) const
{
    return attachment_sizes::lightboxSize(current().entry().item, QSizeF(maxWidth, maxHeight), verticalInsets,
                                          _fullscreen);
}

bool MediaGalleryState::closeRequested()
{
    if (_fullscreen) {
        setFullscreen(false);
        return false;
    }
    return true;
}

} // namespace osvara::chat
