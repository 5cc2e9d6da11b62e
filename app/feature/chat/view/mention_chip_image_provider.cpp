/*
 * Turns a chip's name, logo address, theme and pixel ratio into an image address, and turns that
 * address back into a picture when Qt Quick asks for it. The address carries the chip's whole
 * description, so the provider keeps no state of its own. MentionTextDocument writes these
 * addresses into its image formats, and requestImage decodes them and hands the drawing to
 * MentionChipPainter.
 */
#include "feature/chat/view/mention_chip_image_provider.h"

#include "feature/chat/view/mention_chip_painter.h"
#include "feature/chat/view/mention_text_document.h"
#include "feature/chat/view/remote_image_cache.h"
#include "shared/service_logo_rule.h"

#include <QQmlEngine>
#include <QUrlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

QString encoded(const QString &text)
{
    return QString::fromLatin1(
        text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString decoded(const QString &value)
{
    return QString::fromUtf8(QByteArray::fromBase64(value.toLatin1(), QByteArray::Base64UrlEncoding));
}

bool drawsLogo(const QString &url)
{
    return shared::logoKindOf(url) != shared::LogoKind::none;
}

} // namespace

MentionChipImageProvider::MentionChipImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void MentionChipImageProvider::install(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(QLatin1String(MentionTextDocument::providerId)))
        engine->addImageProvider(QLatin1String(MentionTextDocument::providerId),
                                 new MentionChipImageProvider);
}

QString MentionChipImageProvider::source(const QString &name, const QString &logoUrl, double ratio, bool dark)
{
    return u"image://"_s + QLatin1String(MentionTextDocument::providerId) + u"/chip?n="_s + encoded(name) +
           u"&l="_s + encoded(logoUrl) + (dark ? u"&m=d"_s : u"&m=l"_s) + u"&r="_s + QString::number(ratio);
}

QString MentionChipImageProvider::sourceInTheme(const QString &source, bool dark)
{
    // Works on the text of the address alone: the theme must stay between two "&" signs, as
    // source() writes it, with the ratio after it. The base64url fields hold no "&", so they
    // cannot match by chance.
    QString out = source;
    return out.replace(dark ? u"&m=l&"_s : u"&m=d&"_s, dark ? u"&m=d&"_s : u"&m=l&"_s);
}

QImage MentionChipImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize)
    const qsizetype mark = id.indexOf(u'?');
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    // A missing or unreadable ratio reads as 0 and becomes 1; a ratio of 6 becomes 4.
    const double ratio = std::clamp(query.queryItemValue(u"r"_s).toDouble(), 1.0, 4.0);
    const QString logo = decoded(query.queryItemValue(u"l"_s));
    QImage loaded;
    if (drawsLogo(logo)) {
        auto &cache = RemoteImageCache::instance();
        const QString address = shared::logoSourceOf(logo).toString();
        if (cache.request(address) == RemoteImageCache::State::Ready)
            loaded = cache.image(address);
    }
    // With no loaded logo the image is null here, which makes the painter draw the cube.
    QImage image = MentionChipPainter::paint(decoded(query.queryItemValue(u"n"_s)), loaded, ratio,
                                             query.queryItemValue(u"m"_s) != u"l");
    if (size)
        *size = image.size();
    return image;
}

} // namespace osvara::chat
