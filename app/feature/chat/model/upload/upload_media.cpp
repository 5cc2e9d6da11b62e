/*
 * Works on the text of paths and media types alone and never opens a file. A path's suffix gives
 * the media type, the type's prefix gives the kind, and the kind gives the noun for failure texts.
 * The default extensions are lower-case and without a dot, the same form extensionOf returns.
 */
#include "feature/chat/model/upload/upload_media.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace osvara::chat::upload {

ChatUploadConstraintsDto defaultConstraints()
{
    ChatUploadConstraintsDto c;
    c.maxFiles = 4;
    // 250 MiB: 250 * 1024 * 1024 = 262144000.
    c.maxFileBytes = 262144000;
    c.allowedExtensions = {u"png"_s,  u"jpg"_s, u"jpeg"_s, u"jfif"_s, u"webp"_s, u"gif"_s,  u"heic"_s,
                           u"heif"_s, u"tif"_s, u"tiff"_s, u"bmp"_s,  u"svg"_s,  u"pdf"_s,  u"docx"_s,
                           u"pptx"_s, u"xls"_s, u"xlsx"_s, u"txt"_s,  u"md"_s,   u"html"_s, u"htm"_s,
                           u"csv"_s,  u"tsv"_s, u"json"_s, u"yaml"_s, u"yml"_s,  u"mp3"_s,  u"wav"_s,
                           u"m4a"_s,  u"aac"_s, u"flac"_s, u"ogg"_s,  u"opus"_s, u"mp4"_s,  u"mov"_s,
                           u"webm"_s, u"mkv"_s};
    return c;
}

QString inferMimeType(const QString &path)
{
    // The size 37 has to match the number of rows. A larger one would add null pairs at the end,
    // whose empty suffix matches any path and hides the octet-stream fallback.
    static const std::array<std::pair<const char16_t *, const char16_t *>, 37> table{{
        {u".png", u"image/png"},
        {u".jpg", u"image/jpeg"},
        {u".jpeg", u"image/jpeg"},
        {u".jfif", u"image/jpeg"},
        {u".webp", u"image/webp"},
        {u".gif", u"image/gif"},
        {u".heic", u"image/heic"},
        {u".heif", u"image/heif"},
        {u".tif", u"image/tiff"},
        {u".tiff", u"image/tiff"},
        {u".bmp", u"image/bmp"},
        {u".svg", u"image/svg+xml"},
        {u".pdf", u"application/pdf"},
        {u".docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {u".xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {u".pptx", u"application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {u".xls", u"application/vnd.ms-excel"},
        {u".txt", u"text/plain"},
        {u".md", u"text/markdown"},
        {u".html", u"text/html"},
        {u".htm", u"text/html"},
        {u".csv", u"text/csv"},
        {u".tsv", u"text/tab-separated-values"},
        {u".json", u"application/json"},
        {u".yaml", u"application/yaml"},
        {u".yml", u"application/yaml"},
        {u".mp3", u"audio/mpeg"},
        {u".wav", u"audio/wav"},
        {u".m4a", u"audio/mp4"},
        {u".aac", u"audio/aac"},
        {u".flac", u"audio/flac"},
        {u".ogg", u"audio/ogg"},
        {u".opus", u"audio/opus"},
        {u".mp4", u"video/mp4"},
        {u".mov", u"video/quicktime"},
        {u".webm", u"video/webm"},
        {u".mkv", u"video/x-matroska"},
    }};
    const QString lower = path.toLower();
    for (const auto &[suffix, type] : table) {
        // Each suffix carries its one dot, so "notes.md" matches ".md" while "readmd" does not,
        // and no path can match two different suffixes.
        if (lower.endsWith(QStringView(suffix)))
            return QString::fromUtf16(type);
    }
    return u"application/octet-stream"_s;
}

QString kindForMimeType(const QString &mimeType)
{
    if (mimeType.startsWith(u"video/"_s))
        return u"video"_s;
    if (mimeType.startsWith(u"audio/"_s))
        return u"audio"_s;
    if (mimeType.startsWith(u"image/"_s))
        return u"image"_s;
    // Text types, "application/pdf" and the octet-stream fallback all end here.
    return u"document"_s;
}

QString extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in last place counts as no extension. With several dots the last one decides:
    // "a.tar.gz" gives "gz".
    if (dot < 0 || dot == path.size() - 1)
        return {};
    return path.mid(dot + 1).trimmed().toLower();
}

QString fileNameOf(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole path is returned.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString kindNoun(const QString &kind)
{
    if (kind == u"video"_s || kind == u"audio"_s || kind == u"image"_s || kind == u"document"_s)
        return kind;
    return u"file"_s;
}

} // namespace osvara::chat::upload
