/*
 * Runs attachment actions through a table of service functions, where an absent function makes its
 * action unavailable. Opening and both kinds of saving share one busy flag, set before the service
 * is called and cleared when its operation finishes, so they exclude each other as well as
 * themselves.
 */
#include "feature/chat/controller/attachment/attachment_action_runner.h"

#include "feature/chat/controller/attachment/attachment_services.h"

namespace osvara::chat {

namespace {

std::optional<QString> presentOf(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed());
}

} // namespace

AttachmentActionRunner::AttachmentActionRunner(QObject *parent) : QObject(parent) {}

AttachmentActionRunner::AttachmentActionRunner(std::shared_ptr<const AttachmentViewServices> services,
                                               QObject *parent)
    : QObject(parent), _services(std::move(services))
{}

AttachmentActionRunner::~AttachmentActionRunner() = default;

void AttachmentActionRunner::componentComplete()
{
    // Services given to the constructor win over the lookup.
    if (!_services)
        _services = AttachmentServices::servicesFor(this);
}

const AttachmentViewServices &AttachmentActionRunner::services() const
{
    // Falling back to the empty table lets callers test single functions without testing the
    // pointer.
    return _services ? *_services : AttachmentViewServices::none();
}

void AttachmentActionRunner::setBusy(bool busy)
{
    if (busy == _busy)
        return;
    _busy = busy;
    emit busyChanged();
}

bool AttachmentActionRunner::open(const QString &source, const QString &fileName, const QString &mimeType)
{
    const AttachmentViewServices &s = services();
    if (_busy || !s.preview)
        return false;
    // Busy is set before the service runs, so a nested call from it or from a busyChanged handler
    // is refused.
    setBusy(true);
    s.preview(this, source, presentOf(fileName), presentOf(mimeType))
        .onFinished(this, [this](const core::Done &) { setBusy(false); });
    return true;
}

bool AttachmentActionRunner::save(const QString &source, const QString &fileName)
{
    const AttachmentViewServices &s = services();
    if (_busy || !s.save)
        return false;
    setBusy(true);
    s.save(source, presentOf(fileName)).onFinished(this, [this](const core::Done &) { setBusy(false); });
    return true;
}

bool AttachmentActionRunner::saveMany(const QStringList &sources)
{
    const AttachmentViewServices &s = services();
    // An empty list is refused before the runner turns busy.
    if (_busy || !s.saveMany || sources.isEmpty())
        return false;
    setBusy(true);
    s.saveMany(this, sources).onFinished(this, [this](const core::Done &) { setBusy(false); });
    return true;
}

void AttachmentActionRunner::share(const QStringList &sources)
{
    const AttachmentViewServices &s = services();
    if (s.shareMany && !sources.isEmpty())
        s.shareMany(this, sources);
}

} // namespace osvara::chat
