#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::chat {

class LinkMetadataCell;
class LinkMetadataStore;

// One link row's or chip's hold on its address in the link-metadata store: retains and requests the
// address while shown, follows its cell, releases it when gone. Without a store the title and icon
// stay empty.
class LinkMetadataWatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY metadataChanged FINAL)
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY metadataChanged FINAL)
    // The host without "www.", or the address itself when it does not parse.
    Q_PROPERTY(QString host READ host NOTIFY urlChanged FINAL)

public:
    // Over the store boot provided (see link_metadata_source.h), as QML creates it.
    explicit LinkMetadataWatcher(QObject *parent = nullptr);
    LinkMetadataWatcher(std::shared_ptr<LinkMetadataStore> store, QObject *parent);
    ~LinkMetadataWatcher() override;

    QString url() const { return _url; }
    void setUrl(const QString &url);
    QString title() const;
    QString iconUrl() const;
    QString host() const;

signals:
    void urlChanged();
    void metadataChanged();

private:
    void detach();

    QString _url;
    std::shared_ptr<LinkMetadataStore> _store;
    std::shared_ptr<LinkMetadataCell> _cell;
};

} // namespace osvara::chat
