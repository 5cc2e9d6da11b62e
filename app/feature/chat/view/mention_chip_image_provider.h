#pragma once
// Serves the composer's agent chips: "chip?n=&l=&m=&r=" (name and logo address in base64url, the
// theme, "l" light or "d" dark, and the pixel ratio). The logo shows once the remote image cache
// holds it, the cube until then.
#include <QQuickImageProvider>

class QQmlEngine;

namespace osvara::chat {

class MentionChipImageProvider : public QQuickImageProvider {
public:
    MentionChipImageProvider();

    // Registers the provider on the engine once.
    static void install(QQmlEngine *engine);
    // The image address of one chip.
    static QString source(const QString &name, const QString &logoUrl, double ratio, bool dark);
    // The same chip's address in the other theme.
    static QString sourceInTheme(const QString &source, bool dark);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace osvara::chat
