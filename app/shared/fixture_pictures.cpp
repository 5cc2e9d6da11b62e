/*
 * Lists a folder's pictures once, at construction, and then maps https addresses onto that list. A
 * missing or empty folder leaves the list empty, which makes every lookup answer none. Files added
 * later are not seen.
 */
#include "shared/fixture_pictures.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace osvara::shared {
namespace {

// A fixed hash, unlike qHash, whose seed can differ between processes, so an address keeps its
// picture from run to run.
quint32 fnv1a(const QByteArray &bytes)
{
    quint32 hash = 2166136261u;
    for (const char byte : bytes) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

FixturePictures::FixturePictures(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    if (!dir.exists())
        return;
    _folder = dir.absolutePath();
    _names = dir.entryList({u"*.png"_s, u"*.jpg"_s, u"*.jpeg"_s, u"*.svg"_s, u"*.webp"_s},
                           QDir::Files | QDir::Readable, QDir::Name);
}

std::optional<QUrl> FixturePictures::fileFor(const QUrl &address) const
{
    if (_names.isEmpty() || address.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Only a name the folder lists is taken, so no address reaches past the folder.
    const QString name = QFileInfo(address.path()).fileName();
    // The whole address is hashed, query included. The list is not empty here, so the modulo never
    // divides by zero; adding or removing a file can change which picture an address gets.
    const QString chosen = _names.contains(name)
                               ? name
                               : _names.at(qsizetype(fnv1a(address.toEncoded()) % quint32(_names.size())));
    return QUrl::fromLocalFile(_folder + u'/' + chosen);
}

} // namespace osvara::shared
