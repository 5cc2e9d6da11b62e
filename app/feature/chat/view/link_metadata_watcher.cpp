/*
 * Ties one address at a time to a shared cell and turns the cell's changes into property signals.
 * Setting the address lets go of the old one, then retains, requests and watches the new one.
 * Title and icon are read from the cell on each call, and the destructor lets go of the last
 * address.
 */
#include "feature/chat/view/link_metadata_watcher.h"

#include "feature/chat/model/link/link_metadata_store.h"
#include "feature/chat/view/link_metadata_source.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace osvara::chat {

LinkMetadataWatcher::LinkMetadataWatcher(QObject *parent)
    : LinkMetadataWatcher(providedLinkMetadataStore(), parent)
{}

LinkMetadataWatcher::LinkMetadataWatcher(std::shared_ptr<LinkMetadataStore> store, QObject *parent)
    : QObject(parent), _store(std::move(store))
{}

LinkMetadataWatcher::~LinkMetadataWatcher()
{
    detach();
}

void LinkMetadataWatcher::detach()
{
    // The cell is shared and may outlive this hold, so its signals are cut by hand.
    if (_cell)
        disconnect(_cell.get(), nullptr, this, nullptr);
    if (_store && !_url.isEmpty())
        _store->release(_url);
    _cell.reset();
}

void LinkMetadataWatcher::setUrl(const QString &url)
{
    if (url == _url)
        return;
    // Comes before _url changes, since detach() releases whatever address _url holds; the other
    // way round the old one would stay retained.
    detach();
    _url = url;
    if (!_url.isEmpty() && _store) {
        _store->retain(_url);
        _store->request(_url);
        _cell = _store->watch(_url);
        connect(_cell.get(), &LinkMetadataCell::changed, this, &LinkMetadataWatcher::metadataChanged);
    }
    emit urlChanged();
    emit metadataChanged();
}

QString LinkMetadataWatcher::title() const
{
    return _cell && _cell->value() ? _cell->value()->title.trimmed() : QString();
}

QString LinkMetadataWatcher::iconUrl() const
{
    return _cell && _cell->value() ? _cell->value()->iconUrl.value_or(QString()) : QString();
}

QString LinkMetadataWatcher::host() const
{
    const QUrl parsed(_url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return _url;
    static const QRegularExpression www(uR"(^www\.)"_s);
    QString h = parsed.host();
    h.remove(www);
    return h;
}

} // namespace osvara::chat
