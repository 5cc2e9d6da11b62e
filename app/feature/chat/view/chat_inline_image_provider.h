#pragma once

#include <QQuickImageProvider>

class QQmlEngine;

namespace osvara::chat {

// Paints the pictures of ChatInlineObjects: "chip?l=&i=&s=&r=" (label, icon address, icon state
// with its cache version, pixel ratio) and "image?u=&s=&v=&w=&h=&r=" (address, state, cache
// version, logical size, pixel ratio); texts are base64url. Runs on the UI thread, reading the
// remote image cache.
class ChatInlineImageProvider : public QQuickImageProvider {
public:
    ChatInlineImageProvider();

    // Registers the provider on the engine once.
    static void install(QQmlEngine *engine);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace osvara::chat
