/*
 * Turns an image address built by ChatInlineObjects back into a picture. The text before the
 * question mark picks the painter, the query supplies its labels, sizes, state, theme and pixel
 * ratio, and InlineObjectPainter does the drawing. Loaded pixels are looked up in RemoteImageCache
 * at the time of the request, so the address carries a description and no image data. Query keys
 * and state words must stay in step with the ones ChatInlineObjects writes.
 */
#include "feature/chat/view/chat_inline_image_provider.h"

#include "core/theme/color_tokens.h"
#include "feature/chat/view/chat_inline_objects.h"
#include "feature/chat/view/inline_object_painter.h"
#include "feature/chat/view/remote_image_cache.h"

#include <QQmlEngine>
#include <QUrlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

// Reverses encoded() of chat_inline_objects.cpp; the decoder accepts text without its trailing
// padding. A missing item decodes to an empty string.
QString decoded(const QString &value)
{
    return QString::fromUtf8(QByteArray::fromBase64(value.toLatin1(), QByteArray::Base64UrlEncoding));
}

} // namespace

ChatInlineImageProvider::ChatInlineImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void ChatInlineImageProvider::install(QQmlEngine *engine)
{
    // The engine takes ownership of the provider, and the lookup keeps a second call from
    // replacing it.
    if (engine && !engine->imageProvider(QLatin1String(ChatInlineObjects::providerId)))
        engine->addImageProvider(QLatin1String(ChatInlineObjects::providerId), new ChatInlineImageProvider);
}

QImage ChatInlineImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize)
    const qsizetype mark = id.indexOf(u'?');
    // Without a question mark the index is -1 and left(-1) returns the whole id.
    const QString kind = id.left(mark);
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    // Missing or unreadable numbers parse as 0, which the clamp lifts to 1.
    const double ratio = std::clamp(query.queryItemValue(u"r"_s).toDouble(), 1.0, 4.0);
    const QString state = query.queryItemValue(u"s"_s);
    // The theme the picture is drawn for: "l" light, anything else dark.
    const bool dark = query.queryItemValue(u"m"_s) != u"l";
    auto &cache = RemoteImageCache::instance();
    QImage image;
    if (kind == u"chip") {
        const QString icon = decoded(query.queryItemValue(u"i"_s));
        // A chip's state has the cache version attached, as in "ready3", hence the prefix test;
        // the image branch compares whole words because its version travels under a key of its
        // own.
        image = InlineObjectPainter::paintSourceChip(
            decoded(query.queryItemValue(u"l"_s)), state.startsWith(u"ready") ? cache.image(icon) : QImage(),
            ratio, dark);
    } else if (kind == u"broken") {
        const QColor color(u'#' + query.queryItemValue(u"c"_s));
        image = InlineObjectPainter::paintBrokenImageIcon(
            std::clamp(query.queryItemValue(u"z"_s).toDouble(), 1.0, 256.0),
            color.isValid() ? color : core::ColorTokens::of(dark).neutral61, ratio);
    } else if (kind == u"image") {
        const QString url = decoded(query.queryItemValue(u"u"_s));
        const QSizeF box(std::clamp(query.queryItemValue(u"w"_s).toDouble(), 1.0, 4096.0),
                         std::clamp(query.queryItemValue(u"h"_s).toDouble(), 1.0, 4096.0));
        const QImage loaded = state == u"ready" ? cache.image(url) : QImage();
        // A ready image that the cache has since let go is loaded again; the view hears when it lands.
        const bool reloading =
            state == u"ready" && loaded.isNull() && cache.request(url) == RemoteImageCache::State::Loading;
        if (!loaded.isNull())
            image = InlineObjectPainter::paintInlineImage(loaded, box, ratio);
        else if (state == u"loading" || reloading)
            image = InlineObjectPainter::paintImageLoading(box, ratio, dark);
        else
            image = InlineObjectPainter::paintImageUnavailable(box, ratio, dark);
    }
    // An unknown kind ends here. Qt Quick takes a null image as a failed load, so a one-pixel tile
    // is returned instead.
    if (image.isNull())
        image = InlineObjectPainter::paintImageLoading({1, 1}, 1, dark);
    if (size)
        *size = image.size();
    return image;
}

} // namespace osvara::chat
