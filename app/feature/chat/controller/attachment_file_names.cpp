/*
 * Works out names for attachment files and keeps a per-user preview cache on disk. The last
 * segment of a locator gives a name, which can then be cleaned, cut to length and mapped to a MIME
 * type by its extension. In the cache, the hash of a locator names a folder, and a digest record
 * beside a file must exist and match the content before that file is accepted. The cache checks
 * also need the folder and files to belong to the effective user.
 */
#include "feature/chat/controller/attachment_file_names.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace osvara::chat::attachment_files {

namespace {

// Expects lower case, as the tables it is looked up in hold lower-case keys. A name without a dot
// comes back whole, so "readme" is looked up as it stands.
QString extensionOf(const QString &lowerName)
{
    const qsizetype dot = lowerName.lastIndexOf(u'.');
    return dot < 0 ? lowerName : lowerName.mid(dot + 1);
}

// One more round of percent-decoding; none when a "%" is not followed by two hex digits.
std::optional<QString> decodeStrict(const QString &text)
{
    // QUrl::fromPercentEncoding reports no error for a malformed escape, so each "%" is checked
    // before decoding.
    for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1)) {
        const auto isHex = [&](qsizetype j) {
            return j < text.size() && QStringView(u"0123456789abcdefABCDEF").contains(text.at(j));
        };
        if (!isHex(i + 1) || !isHex(i + 2))
            return std::nullopt;
    }
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

std::optional<QString> fileNameOf(const QString &locator)
{
    const QString trimmed = locator.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        // The path is decoded once here and its last segment once more below: "a%2520b.pdf"
        // becomes "a%20b.pdf", then "a b.pdf".
        const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
        if (!segments.isEmpty())
            return decodeStrict(segments.last());
    }
    if (url.isValid() && url.scheme().isEmpty()) {
        // Without a scheme the text is split while still encoded, so an encoded "/" does not
        // separate segments; the two decodings follow.
        const QStringList segments = trimmed.split(u'/', Qt::SkipEmptyParts);
        if (!segments.isEmpty())
            return decodeStrict(QUrl::fromPercentEncoding(segments.last().toUtf8()));
    }
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        // Control and format characters (bidirectional overrides, zero-width marks) would disguise
        // the name's real extension.
        const QChar::Category category = ch.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        out += QStringView(u"\\/:*?\"<>|").contains(ch) ? u'_' : ch;
    }
    out = out.trimmed();
    // Dropping a final dot can expose a space and the reverse, so both are stripped in one loop:
    // "a. ." ends as "a".
    while (out.endsWith(u'.') || (!out.isEmpty() && out.back().isSpace()))
        out.chop(1);
    // "." and ".." would name the folder itself or its parent
    if (out.isEmpty() || out == u"."_s || out == u".."_s)
        return u"attachment"_s;
    constexpr qsizetype maxBytes = 255;
    // The limit counts UTF-8 bytes, not characters, since a file name is stored as bytes.
    if (out.toUtf8().size() <= maxBytes)
        return out;
    const qsizetype dot = out.lastIndexOf(u'.');
    // A tail of at most 16 characters, dot included, is kept as the extension; a longer one is
    // part of the stem and may be cut. A leading dot starts no extension.
    const QString extension = dot > 0 && out.size() - dot <= 16 ? out.mid(dot) : QString();
    QString stem = out.left(out.size() - extension.size());
    const qsizetype room = maxBytes - extension.toUtf8().size();
    // Both halves of a surrogate pair go together, or half a character would remain. With 300
    // ASCII letters and ".pdf", the stem is cut to 251 letters.
    while (!stem.isEmpty() && stem.toUtf8().size() > room)
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    return stem.trimmed() + extension;
}

QString mimeTypeForFileName(const QString &name)
{
    static const QHash<QString, QString> table{
        {u"pdf"_s, u"application/pdf"_s},
        {u"doc"_s, u"application/msword"_s},
        {u"docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
        {u"xls"_s, u"application/vnd.ms-excel"_s},
        {u"xlsx"_s, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s},
        {u"ppt"_s, u"application/vnd.ms-powerpoint"_s},
        {u"pptx"_s, u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_s},
        {u"odt"_s, u"application/vnd.oasis.opendocument.text"_s},
        {u"ods"_s, u"application/vnd.oasis.opendocument.spreadsheet"_s},
        {u"odp"_s, u"application/vnd.oasis.opendocument.presentation"_s},
        {u"rtf"_s, u"application/rtf"_s},
        {u"epub"_s, u"application/epub+zip"_s},
        {u"json"_s, u"application/json"_s},
        {u"txt"_s, u"text/plain"_s},
        {u"csv"_s, u"text/csv"_s},
        {u"xml"_s, u"application/xml"_s},
        {u"zip"_s, u"application/zip"_s},
        {u"png"_s, u"image/png"_s},
        {u"jpg"_s, u"image/jpeg"_s},
        {u"jpeg"_s, u"image/jpeg"_s},
        {u"gif"_s, u"image/gif"_s},
        {u"webp"_s, u"image/webp"_s},
        {u"heic"_s, u"image/heic"_s},
        {u"svg"_s, u"image/svg+xml"_s},
    };
    return table.value(extensionOf(name.toLower()), u"application/octet-stream"_s);
}

bool isTextLike(const QString &safeName, const QString &mimeType)
{
    static const QStringList text{u"txt"_s, u"json"_s, u"md"_s,   u"csv"_s,
                                  u"log"_s, u"xml"_s,  u"yaml"_s, u"yml"_s};
    return text.contains(extensionOf(safeName.toLower())) || mimeType.startsWith(u"text/"_s);
}

bool isRemoteOrPrivate(const QString &locator)
{
    const QString t = locator.trimmed();
    return t.startsWith(u"http://"_s) || t.startsWith(u"https://"_s) || t.startsWith(privateScheme);
}

QString previewCacheDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(u"previews"_s);
}

QString cacheDirectoryFor(const QString &locator)
{
    const QString root = previewCacheDirectory();
    if (root.isEmpty())
        return {};
    // Hashing turns a locator of any length into one folder name of 64 hex digits without
    // separators. Trimming first lets the same locator with stray spaces around it share the
    // folder.
    const QByteArray digest =
        QCryptographicHash::hash(locator.trimmed().toUtf8(), QCryptographicHash::Sha256);
    return QDir(root).filePath(QString::fromLatin1(digest.toHex()));
}

namespace {

constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyRecord = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions groupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteOther | QFileDevice::ExeOther;

bool isOwnPlain(const QFileInfo &info)
{
    // isDir() and isFile() in the callers follow links, so the link has to be ruled out here.
    return !info.isSymLink() && info.ownerId() == uint(::geteuid());
}

// The folder exists (made when missing), is ours, is no link, and only we may enter it.
bool makeOwnerOnlyFolder(const QString &path)
{
    QFileInfo info(path);
    if (!info.exists() && !QDir().mkpath(path))
        return false;
    // QFileInfo caches what it read, so it must be refreshed after mkpath and again after the
    // permissions change.
    info.refresh();
    if (!info.isDir() || !isOwnPlain(info))
        return false;
    // The mask ignores the flags Qt reports for the current user. A folder with mode 0755 differs
    // from 0700 and is changed; one already at 0700 is left alone.
    if ((info.permissions() & (groupOrOthers | ownerOnlyFolder)) != ownerOnlyFolder &&
        !QFile::setPermissions(path, ownerOnlyFolder))
        return false;
    info.refresh();
    return (info.permissions() & groupOrOthers) == 0;
}

QString digestRecordOf(const QString &file)
{
    return file + u".sha256"_s;
}

} // namespace

bool makePrivateCacheDirectory(const QString &dir)
{
    // The root comes first, as mkpath would otherwise create it on the way to dir with default
    // permissions.
    const QString root = previewCacheDirectory();
    if (root.isEmpty() || dir.isEmpty() || !makeOwnerOnlyFolder(root))
        return false;
    return dir == root || makeOwnerOnlyFolder(dir);
}

std::optional<QByteArray> contentDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex();
}

bool recordCachedFile(const QString &file, const QByteArray &digest)
{
    const QString path = digestRecordOf(file);
    // NewOnly refuses an existing file, so an older record is removed first; a link in its place
    // is removed too, not written through.
    QFile::remove(path);
    QFile record(path);
    // The permissions are narrowed before the digest is written.
    if (!record.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !record.setPermissions(ownerOnlyRecord))
        return false;
    return record.write(digest) == digest.size() && record.flush();
}

bool isTrustedCachedFile(const QString &file)
{
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    const QFileInfo recordInfo(digestRecordOf(file));
    // The cheap checks on owner, type and permissions come first, because the digest below reads
    // the whole file on every call.
    if (!info.isFile() || !isOwnPlain(info) || !folder.isDir() || !isOwnPlain(folder) ||
        (folder.permissions() & groupOrOthers) != 0 || !recordInfo.isFile() || !isOwnPlain(recordInfo))
        return false;
    QFile record(recordInfo.filePath());
    if (!record.open(QIODevice::ReadOnly))
        return false;
    const QByteArray expected = record.read(128).trimmed();
    const auto actual = contentDigest(file);
    // A SHA-256 in hex has 64 digits, so an empty or cut-off record is rejected.
    return expected.size() == 64 && actual && *actual == expected;
}

void cleanOldCacheFiles(qint64 maxAgeSeconds)
{
    const QString root = previewCacheDirectory();
    // A root that is a link is left alone, or the walk would delete files in the folder it points
    // to.
    if (root.isEmpty() || !QFileInfo::exists(root) || QFileInfo(root).isSymLink())
        return;
    // The paths are collected before anything is deleted, so the iterator does not walk a tree
    // that is changing.
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    // A path is longer than that of the folder holding it, so contents are handled before their
    // folder.
    std::sort(entries.begin(), entries.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-maxAgeSeconds);
    for (const QString &path : entries) {
        const QFileInfo info(path);
        // This must precede exists(), which is false for a link whose target is gone and would
        // leave that link in place.
        if (info.isSymLink()) {
            QFile::remove(path); // the link itself, never what it names
            continue;
        }
        if (!info.exists() || info.lastModified() >= limit)
            continue;
        if (info.isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

QString availableDestination(const QString &folder, const QString &name)
{
    // Only the last dot counts and a leading one does not: "a.tar.gz" becomes "a.tar (2).gz" and
    // ".profile" becomes ".profile (2)".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(base + u" ("_s + QString::number(n) + u')' + extension);
    return candidate;
}

} // namespace osvara::chat::attachment_files
