/*
 * Reads the system clipboard afresh on each call, answering with an empty value when it holds
 * nothing of the kind asked for.
 */
#include "feature/chat/controller/composer/qt_composer_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace osvara::chat {

namespace {
const QMimeData *mime()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}
} // namespace

QStringList QtComposerClipboard::filePaths() const
{
    QStringList paths;
    // Web links are skipped, so a copied page address yields no path.
    if (const QMimeData *m = mime(); m && m->hasUrls())
        for (const QUrl &url : m->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    return paths;
}

QByteArray QtComposerClipboard::imagePng() const
{
    const QMimeData *m = mime();
    if (!m)
        return {};
    // PNG data already there is passed on as it is, without decoding and encoding it again.
    if (m->hasFormat(QStringLiteral("image/png")))
        return m->data(QStringLiteral("image/png"));
    if (!m->hasImage())
        return {};
    const QImage image = qvariant_cast<QImage>(m->imageData());
    QByteArray png;
    QBuffer buffer(&png);
    // A failed conversion answers empty, so a partly written PNG is not returned.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

QString QtComposerClipboard::text() const
{
    const QMimeData *m = mime();
    return m && m->hasText() ? m->text() : QString();
}

} // namespace osvara::chat
