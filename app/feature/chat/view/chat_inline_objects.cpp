/*
 * Decides which links and images of a Markdown view become pictures, and describes each as an
 * image address plus a logical size. Everything that affects the drawing is written into the
 * address, so a changed icon, theme or load state yields a different address and the picture is
 * requested anew. Link metadata cells, finished downloads and the setters all feed one timer,
 * whose changed() signal tells the view to ask again. Links stay retained in the store from their
 * first chip until destruction.
 */
#include "feature/chat/view/chat_inline_objects.h"

#include "feature/chat/model/link/link_metadata_store.h"
#include "feature/chat/view/inline_object_painter.h"
#include "feature/chat/view/link_metadata_source.h"
#include "feature/chat/view/markdown_text.h"
#include "feature/chat/view/remote_image_cache.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

// The URL-safe alphabet without padding keeps characters such as "&", "=" and "+" in labels and
// addresses from disturbing the query around them.
QString encoded(const QString &value)
{
    return QString::fromLatin1(
        value.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Items keep the order given, so equal inputs produce an identical address and an unchanged
// picture is not asked for under a new name.
QString source(const QString &kind, const QList<std::pair<QString, QString>> &items)
{
    QUrlQuery query;
    for (const auto &[key, value] : items)
        query.addQueryItem(key, value);
    return u"image://"_s + QLatin1String(ChatInlineObjects::providerId) + u'/' + kind + u'?' +
           query.toString(QUrl::FullyEncoded);
}

// Three significant digits are kept: 1.25 stays "1.25", while 1.3333 becomes "1.33".
QString ratioText()
{
    return QString::number(InlineObjectPainter::deviceRatio(), 'g', 3);
}

QString themeText(bool dark)
{
    return dark ? u"d"_s : u"l"_s;
}

} // namespace

ChatInlineObjects::ChatInlineObjects(QObject *parent) : ChatInlineObjects(providedLinkMetadataStore(), parent)
{}

ChatInlineObjects::ChatInlineObjects(std::shared_ptr<LinkMetadataStore> store, QObject *parent)
    : rillmark::InlineObjectSource(parent), _store(std::move(store))
{
    // A single shot with no delay fires once control returns to the event loop, so several changes
    // within one turn emit changed() once.
    _changedTimer.setSingleShot(true);
    _changedTimer.setInterval(0);
    connect(&_changedTimer, &QTimer::timeout, this, &ChatInlineObjects::changed);
    // The cache is shared and reports downloads of other views too; the set of watched addresses
    // filters those out.
    connect(&RemoteImageCache::instance(), &RemoteImageCache::finished, this, [this](const QString &url) {
        if (_images.contains(url))
            scheduleChanged();
    });
}

ChatInlineObjects::~ChatInlineObjects()
{
    // A non-null cell implies a store, because hold() obtains cells from the store alone. The cell
    // is disconnected before its release since it may be shared and outlive this object.
    _changedTimer.stop();
    // Only links that were retained (a store was there when they were first shown) are released.
    for (auto it = _holds.cbegin(); it != _holds.cend(); ++it) {
        if (!it.value())
            continue;
        disconnect(it.value().get(), nullptr, this, nullptr);
        _store->release(it.key());
    }
}

void ChatInlineObjects::setUserContent(bool on)
{
    // Setting the same value again must not trigger a rebuild; the other setters keep this rule as
    // well.
    if (_userContent == on)
        return;
    _userContent = on;
    scheduleChanged();
}

void ChatInlineObjects::setRenderImages(bool on)
{
    if (_renderImages == on)
        return;
    _renderImages = on;
    scheduleChanged();
}

void ChatInlineObjects::setDark(bool dark)
{
    if (_dark == dark)
        return;
    _dark = dark;
    scheduleChanged();
}

void ChatInlineObjects::scheduleChanged()
{
    // Icons and images that land together cost one rebuild.
    if (!_changedTimer.isActive())
        _changedTimer.start();
}

// The first call for an address retains it, asks for its metadata and connects to its cell. Later
// calls return the stored entry, even a null one made without a store, so there is one retain and
// one connection per address, matched by the single release in the destructor.
std::shared_ptr<LinkMetadataCell> ChatInlineObjects::hold(const QString &url)
{
    if (const auto it = _holds.constFind(url); it != _holds.cend())
        return it.value();
    std::shared_ptr<LinkMetadataCell> cell;
    if (_store) {
        _store->retain(url);
        _store->request(url);
        cell = _store->watch(url);
        connect(cell.get(), &LinkMetadataCell::changed, this, &ChatInlineObjects::scheduleChanged);
    }
    _holds.insert(url, cell);
    return cell;
}

void ChatInlineObjects::watchImage(const QString &url)
{
    _images.insert(url);
}

std::optional<rillmark::InlineObject> ChatInlineObjects::linkChip(const QString &text, const QUrl &url)
{
    if (_userContent || !isSourceCitation(text, url))
        return std::nullopt;
    const QString label = text.trimmed();
    // The icon address is empty until metadata arrives. The cell then signals a change, the view
    // asks for the chip again, and this call finds the icon.
    const auto cell = hold(url.toString());
    const QString iconUrl =
        cell && cell->value() ? cell->value()->iconUrl.value_or(QString()).trimmed() : QString();
    QString iconState = u"none"_s;
    if (!iconUrl.isEmpty()) {
        // Watched before it is requested, so a download that finishes at once is already
        // recognised by the finished handler.
        watchImage(iconUrl);
        auto &cache = RemoteImageCache::instance();
        const auto state = cache.request(iconUrl);
        // The version makes the address differ even if the state word repeats: "ready1" and
        // "ready2" are two pictures to Qt Quick. The provider looks at the leading word.
        iconState = (state == RemoteImageCache::State::Ready     ? u"ready"_s
                     : state == RemoteImageCache::State::Loading ? u"loading"_s
                                                                 : u"failed"_s) +
                    QString::number(cache.version(iconUrl));
    }
    // Measured once per trimmed label. The chip font is fixed, so neither theme nor pixel ratio
    // makes the stored size stale.
    auto size = _chipSizes.constFind(label);
    if (size == _chipSizes.cend())
        size = _chipSizes.insert(label, InlineObjectPainter::sourceChipSize(label));
    // The icon's state is part of the address, so the picture is asked for again when it lands.
    return rillmark::InlineObject{source(u"chip"_s, {{u"l"_s, encoded(label)},
                                                     {u"i"_s, encoded(iconUrl)},
                                                     {u"s"_s, iconState},
                                                     {u"m"_s, themeText(_dark)},
                                                     {u"r"_s, ratioText()}}),
                                  *size, u"Open source: "_s + label};
}

bool ChatInlineObjects::imageLinkOpens(const QString &url)
{
    // Strict parsing turns a malformed address into an invalid URL before the check. Links outside
    // the user's own text pass without it.
    return !_userContent || isSafeUserLink(QUrl(url, QUrl::StrictMode));
}

std::optional<rillmark::InlineObject> ChatInlineObjects::inlineImage(const QString &alt, const QString &url)
{
    // With images off, nothing is watched or requested, so no download starts from here.
    if (!_renderImages)
        return std::nullopt;
    watchImage(url);
    auto &cache = RemoteImageCache::instance();
    const auto state = cache.request(url);
    QSizeF size;
    QString stateText;
    // The size reserves room in the text layout and so depends on the state: 180 by 120 while
    // loading, 180 by 160 after a failure. A ready image of 640 by 320 is scaled by 180 / 640 and
    // takes 180 by 90, so the lines below can move when it lands.
    switch (state) {
    case RemoteImageCache::State::Ready:
        size = InlineObjectPainter::inlineImageSize(cache.image(url).size());
        stateText = u"ready"_s;
        break;
    case RemoteImageCache::State::Loading:
        size = {InlineObjectPainter::inlineImageWidth, InlineObjectPainter::inlineImageLoadingHeight};
        stateText = u"loading"_s;
        break;
    case RemoteImageCache::State::Failed:
        size = {InlineObjectPainter::inlineImageWidth, InlineObjectPainter::inlineImageMaxHeight};
        stateText = u"failed"_s;
        break;
    }
    // The provider does not read the version; it is there to change the address when the cached
    // picture changes. Width and height tell the provider which box to fill.
    return rillmark::InlineObject{source(u"image"_s, {{u"u"_s, encoded(url)},
                                                      {u"s"_s, stateText},
                                                      {u"v"_s, QString::number(cache.version(url))},
                                                      {u"w"_s, QString::number(size.width())},
                                                      {u"h"_s, QString::number(size.height())},
                                                      {u"m"_s, themeText(_dark)},
                                                      {u"r"_s, ratioText()}}),
                                  size, alt.isEmpty() ? u"Open image"_s : u"Open image: "_s + alt};
}

} // namespace osvara::chat
