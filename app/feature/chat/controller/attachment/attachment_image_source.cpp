/*
 * Turns a source text into the url and phase a picture binds to. A new source leads to
 * configure(), which resets the state and then uses the address directly or, for a stored locator,
 * takes a cached address or starts a resolution. The generation number ties each delayed answer to
 * the configure() that began it. One forced refresh is allowed per configuration, shared by failed
 * resolutions and failed loads. During QML creation the work waits for componentComplete(), so
 * that the services are known first.
 */
#include "feature/chat/controller/attachment/attachment_image_source.h"

#include "feature/chat/controller/attachment/attachment_services.h"
#include "feature/chat/model/attachment_locator.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Only the start is tested, so the text must already be trimmed.
bool isWebAddress(const QString &text)
{
    return text.startsWith(u"http://"_s, Qt::CaseInsensitive) ||
           text.startsWith(u"https://"_s, Qt::CaseInsensitive);
}

} // namespace

AttachmentImageSource::AttachmentImageSource(QObject *parent) : QObject(parent) {}

AttachmentImageSource::AttachmentImageSource(std::shared_ptr<const AttachmentViewServices> services,
                                             QObject *parent)
    : QObject(parent), _services(std::move(services))
{}

AttachmentImageSource::~AttachmentImageSource() = default;

void AttachmentImageSource::classBegin()
{
    _completing = true;
}

void AttachmentImageSource::componentComplete()
{
    if (!_services)
        _services = AttachmentServices::servicesFor(this);
    _completing = false;
    if (_configurePending)
        configure();
}

const AttachmentViewServices &AttachmentImageSource::services() const
{
    return _services ? *_services : AttachmentViewServices::none();
}

void AttachmentImageSource::setSource(const QString &source)
{
    if (source == _source)
        return;
    // sourceChanged goes out before the url is worked out; a handler still reads the old url until
    // changed() follows.
    _source = source;
    emit sourceChanged();
    if (_completing)
        _configurePending = true;
    else
        configure();
}

ImagePhase::Value AttachmentImageSource::phase() const
{
    // Failure is tested first, because a failed source often has an empty url and would otherwise
    // look as if it were loading.
    if (_failed)
        return ImagePhase::Failed;
    if (_loading || _url.isEmpty())
        return ImagePhase::Loading;
    return ImagePhase::Drawing;
}

bool AttachmentImageSource::isSvg() const
{
    return isSvgAttachment(_source);
}

bool AttachmentImageSource::isPrivate() const
{
    return isStoredAttachmentLocator(_source);
}

void AttachmentImageSource::setUrlFromAddress(const QString &address)
{
    const QString t = address.trimmed();
    if (isWebAddress(t)) {
        _url = QUrl(t);
        _failed = !_url.isValid();
        return;
    }
    // A local file only when this session's user attached it; rows from the server never name one.
    _url.clear();
    const AttachmentViewServices &s = services();
    const MediaSource local = mediaSourceOf(t);
    // Without a check function no local file is allowed, and the source ends as failed.
    if (!t.isEmpty() && local.isLocal() && s.isAllowedLocalFile && s.isAllowedLocalFile(local.path))
        _url = QUrl::fromLocalFile(local.path);
    _failed = _url.isEmpty();
}

void AttachmentImageSource::configure()
{
    // From here on, answers and timers started for the earlier source no longer match and are
    // dropped.
    ++_generation;
    _retried = false;
    _failed = false;
    _loading = false;
    _url.clear();
    const QString t = _source.trimmed();
    if (isPrivate()) {
        const AttachmentViewServices &s = services();
        const auto cached = s.cachedUrl ? s.cachedUrl(t) : std::nullopt;
        // A cached value that is not a web address is handled like a cache miss.
        if (cached && isWebAddress(cached->trimmed())) {
            _url = QUrl(cached->trimmed());
        } else {
            // Set before the call because resolve() clears it at once when there is no resolver;
            // the changed() below reports either outcome.
            _loading = true;
            resolve(_generation, false);
        }
    } else {
        setUrlFromAddress(t);
    }
    emit changed();
}

void AttachmentImageSource::resolve(quint64 generation, bool forceRefresh)
{
    const AttachmentViewServices &s = services();
    if (!s.resolve) {
        _loading = false;
        _failed = true;
        return;
    }
    QPointer<AttachmentImageSource> self(this);
    const QString locator = _source.trimmed();
    s.resolve(locator, forceRefresh)
        .onFinished(this, [self, generation](const std::optional<QString> &address) {
            if (!self || self->_generation != generation)
                return;
            // Private access only ever yields a web address; anything else is treated as none.
            const QString a = address ? address->trimmed() : QString();
            if (isWebAddress(a)) {
                self->_url = QUrl(a);
                self->_loading = false;
                self->_failed = false;
                emit self->changed();
                return;
            }
            // The first useless answer drops the cached access and asks again with a forced
            // refresh under the same generation. Loading stays set, so the phase does not flicker;
            // a second useless answer ends as failed.
            if (!self->_retried) {
                self->_retried = true;
                if (const auto &invalidate = self->services().invalidate)
                    invalidate(self->_source.trimmed());
                self->resolve(generation, true);
                return;
            }
            self->_loading = false;
            self->_failed = true;
            emit self->changed();
        });
}

void AttachmentImageSource::reportLoadError()
{
    // Other addresses have nothing to refresh, so they fail at the first error.
    if (!isPrivate()) {
        if (!_failed) {
            _failed = true;
            emit changed();
        }
        return;
    }
    // A report while a retry is waiting or running is ignored; otherwise the same bad picture
    // reported twice would use up the retry and fail.
    if (_loading)
        return;
    if (_retried) {
        _failed = true;
        emit changed();
        return;
    }
    _retried = true;
    _loading = true;
    emit changed();
    const quint64 generation = _generation;
    QPointer<AttachmentImageSource> self(this);
    // Not inside the image's own status change.
    QTimer::singleShot(0, this, [self, generation] {
        // The source may have changed before the timer fired, and the new one must keep its own
        // state.
        if (!self || self->_generation != generation)
            return;
        if (const auto &invalidate = self->services().invalidate)
            invalidate(self->_source.trimmed());
        // The empty url is announced before resolving, so even if the same address comes back, the
        // picture sees a change and loads again.
        self->_url.clear();
        self->_failed = false;
        emit self->changed();
        self->resolve(generation, true);
    });
}

} // namespace osvara::chat
