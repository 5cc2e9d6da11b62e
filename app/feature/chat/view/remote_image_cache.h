#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

namespace osvara::chat {

// Web images drawn inside lines of text (answer images, site icons of source chips), loaded once
// per address and kept decoded for the painting image provider. Plain requests: no credentials or
// cookies go to the image's host. UI thread only.
class RemoteImageCache : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, Ready, Failed };
    static constexpr qint64 maxBytes = 20 * 1024 * 1024;
    static constexpr int transferTimeoutMs = 30'000;
    // The square a vector logo is drawn into.
    static constexpr int vectorPixels = 96;
    static constexpr int keepAtMost = 300;

    static RemoteImageCache &instance();

    // Starts loading an https address (plain http only from this computer) that is not known yet;
    // any other address fails at once.
    State request(const QString &url);
    // Failed for an address never requested.
    State state(const QString &url) const;
    QImage image(const QString &url) const;
    // Changes whenever the address's entry is loaded or dropped, so views can tell a new picture.
    quint64 version(const QString &url) const;
    // Puts a decoded image in place of a load.
    void insert(const QString &url, const QImage &image);
    // Loads through this network instead of the cache's own (tests); not owned.
    void setNetwork(QNetworkAccessManager *network);

signals:
    // A load ended (ready or failed).
    void finished(const QString &url);

private:
    explicit RemoteImageCache(QObject *parent = nullptr);
    void settle(const QString &url, const QImage &image);
    void trim();

    struct Entry {
        State state = State::Loading;
        QImage image;
        quint64 version = 0;
    };
    quint64 _versions = 0;
    QNetworkAccessManager *_ownNetwork = nullptr;
    QNetworkAccessManager *_network = nullptr;
    QHash<QString, Entry> _entries;
    QList<QString> _order;
};

} // namespace osvara::chat
