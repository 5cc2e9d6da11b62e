#pragma once
// MediaGalleryState: the lightbox over a message's pictures and videos: the page on screen, its
// "2 / 5" counter, fullscreen, and the frame's size for the entry shown.
#include "feature/chat/controller/attachment/attachment_entry_value.h"

#include <QObject>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class MediaGalleryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries WRITE setEntries NOTIFY changed FINAL)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY changed FINAL)
    Q_PROPERTY(bool fullscreen READ fullscreen WRITE setFullscreen NOTIFY changed FINAL)
    Q_PROPERTY(QString counterText READ counterText NOTIFY changed FINAL)
    Q_PROPERTY(osvara::chat::AttachmentEntryValue current READ current NOTIFY changed FINAL)

public:
    explicit MediaGalleryState(QObject *parent = nullptr);

    const QVariantList &entries() const { return _entries; }
    void setEntries(const QVariantList &entries);
    int index() const { return _index; }
    // Clamped to the entries.
    void setIndex(int index);
    bool fullscreen() const { return _fullscreen; }
    void setFullscreen(bool on);
    // Empty for one entry.
    QString counterText() const;
    AttachmentEntryValue current() const;

    Q_INVOKABLE QSizeF lightboxSize(double maxWidth, double maxHeight, double verticalInsets = 0) const;
    // Escape: leaves fullscreen first; true when the gallery may close.
    Q_INVOKABLE bool closeRequested();

signals:
    void changed();

private:
    QVariantList _entries;
    int _index = 0;
    bool _fullscreen = false;
};

} // namespace osvara::chat
