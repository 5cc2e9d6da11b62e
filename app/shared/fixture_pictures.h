#pragma once
// FixturePictures: answers https picture addresses from one local folder, so that fixtures, view
// tests and a store on the local stand-in show real covers and logos with no network. An address's
// file name is looked up in the folder; a name the folder lacks gets one of the folder's pictures,
// chosen by the address, the same on every run. Nothing outside the folder is ever named.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace osvara::shared {

class FixturePictures {
public:
    explicit FixturePictures(const QString &folder);

    bool isEmpty() const { return _names.isEmpty(); }
    // The local file for an https address; none for any other scheme or an empty folder.
    std::optional<QUrl> fileFor(const QUrl &address) const;

private:
    QString _folder;
    // The folder's picture files, sorted.
    QStringList _names;
};

} // namespace osvara::shared
