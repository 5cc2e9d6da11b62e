#pragma once

#include <QQuickImageProvider>

class QQmlEngine;

namespace osvara::chat {

// Paints the pictures of ChatInlineObjects: "chip?l=&i=&s=&m=&r=" (label, icon address, icon state
// with its cache version, theme, pixel ratio), "image?u=&s=&v=&w=&h=&m=&r=" (address, state, cache
// version, logical size, theme, pixel ratio) and "broken?z=&c=&m=&r=" (edge, colour as hex, else the
// theme's muted grey); texts are base64url, the theme "l" light or "d" dark. Runs on the UI thread,
// reading the remote image cache.
class ChatInlineImageProvider : public QQuickImageProvider {
public:
    ChatInlineImageProvider();

    // Registers the provider on the engine once.
    static void install(QQmlEngine *engine);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace osvara::chat
