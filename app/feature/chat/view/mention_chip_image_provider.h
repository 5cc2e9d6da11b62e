#pragma once
// Serves the composer's agent chips: "chip?n=&l=&r=" (name and logo address in base64url, pixel
// ratio). The logo shows once the remote image cache holds it, the cube until then.
#include <QQuickImageProvider>

class QQmlEngine;

namespace osvara::chat {

class MentionChipImageProvider : public QQuickImageProvider {
public:
    MentionChipImageProvider();

    // Registers the provider on the engine once.
    static void install(QQmlEngine *engine);
    // The image address of one chip.
    static QString source(const QString &name, const QString &logoUrl, double ratio);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace osvara::chat
