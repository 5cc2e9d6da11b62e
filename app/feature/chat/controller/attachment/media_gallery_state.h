#pragma once
// MediaGalleryState: the lightbox over a message's pictures and videos: the page on screen, its
// "2 / 5" counter, fullscreen, and the frame's size for the entry shown. Fullscreen is the
// window's: entering it shows the window full screen, leaving it (or the gallery going away while
// in it) gives the window back the state it had before.
#include "feature/chat/controller/attachment/attachment_entry_value.h"
#include "feature/chat/controller/attachment/picture_zoom.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariantList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::chat {

class MediaGalleryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries WRITE setEntries NOTIFY changed FINAL)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY changed FINAL)
    Q_PROPERTY(bool fullscreen READ fullscreen WRITE setFullscreen NOTIFY changed FINAL)
    // The window that goes full screen with the gallery; none keeps fullscreen to the lightbox.
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged FINAL)
    Q_PROPERTY(QString counterText READ counterText NOTIFY changed FINAL)
    Q_PROPERTY(osvara::chat::AttachmentEntryValue current READ current NOTIFY changed FINAL)
    // The picture on screen's zoom; back to the base zoom on another page.
    Q_PROPERTY(osvara::chat::PictureZoom *pictureZoom READ pictureZoom CONSTANT FINAL)

public:
    explicit MediaGalleryState(QObject *parent = nullptr);
    ~MediaGalleryState() override;

    const QVariantList &entries() const { return _entries; }
    void setEntries(const QVariantList &entries);
    int index() const { return _index; }
    // Clamped to the entries.
    void setIndex(int index);
    bool fullscreen() const { return _fullscreen; }
    void setFullscreen(bool on);
    QWindow *window() const { return _window; }
    void setWindow(QWindow *window);
    // Empty for one entry.
    QString counterText() const;
    AttachmentEntryValue current() const;

    PictureZoom *pictureZoom() { return &_zoom; }

    Q_INVOKABLE QSizeF lightboxSize(double maxWidth, double maxHeight, double verticalInsets = 0) const;
    // Escape: leaves fullscreen first; true when the gallery may close.
    Q_INVOKABLE bool closeRequested();

signals:
    void changed();
    void windowChanged();

private:
    void restoreWindow();

    QVariantList _entries;
    int _index = 0;
    PictureZoom _zoom;
    bool _fullscreen = false;
    QPointer<QWindow> _window;
    // The window's state before fullscreen, while the gallery holds it full screen.
    std::optional<Qt::WindowStates> _windowStateBefore;
};

} // namespace osvara::chat
