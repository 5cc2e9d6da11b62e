/*
 * Keeps one preview state for the page and one promise for whoever asked for the preview.
 * showText() and showUnsupported() each fill a fresh state and pass it to open(), which resolves
 * the promise of the preview being replaced and returns a new future; close() empties the state
 * and resolves that future. The host registers itself as the coordinator's presenter on completion
 * and withdraws only while it is still the registered one.
 */
#include "feature/chat/view/attachment_preview_host.h"

#include "feature/chat/model/attachment_file_text.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString AttachmentPreviewState::spacedText() const
{
    // Escaping makes markup in the file show as plain characters, and pre-wrap keeps its line
    // breaks and runs of spaces, which HTML would otherwise collapse.
    return u"<div style=\"line-height:155%; white-space:pre-wrap\">"_s + text.toHtmlEscaped() + u"</div>"_s;
}

AttachmentPreviewHost::AttachmentPreviewHost(QObject *parent) : QObject(parent) {}

AttachmentPreviewHost::~AttachmentPreviewHost()
{
    // Another host may have registered since; clearing without this check would cut that one off.
    if (_installed && _coordinator && _coordinator->presenter() == this)
        _coordinator->setPresenter(nullptr);
    if (_pending)
        _pending->resolve(core::Done{}); // the page went away with its preview
}

void AttachmentPreviewHost::componentComplete()
{
    if (!_coordinator)
        _coordinator = &AttachmentPreviewCoordinator::instance();
    _coordinator->setPresenter(this);
    _installed = true;
}

void AttachmentPreviewHost::setCoordinator(AttachmentPreviewCoordinator *coordinator)
{
    // Before completion this only stores the pointer; afterwards the registration moves from the
    // old coordinator to the new one, and null leaves the host unregistered.
    if (_installed && _coordinator && _coordinator->presenter() == this)
        _coordinator->setPresenter(nullptr);
    _coordinator = coordinator;
    if (_installed && _coordinator)
        _coordinator->setPresenter(this);
}

core::Future<core::Done> AttachmentPreviewHost::showText(const QString &title, const QString &text,
                                                         const QString &path)
{
    AttachmentPreviewState next;
    next.kind = AttachmentPreviewState::Kind::text;
    next.title = title;
    next.text = text;
    next.path = path;
    return open(std::move(next));
}

core::Future<core::Done> AttachmentPreviewHost::showUnsupported(const QString &fileName,
                                                                const QString &mimeType,
                                                                const QString &locator)
{
    AttachmentPreviewState next;
    next.kind = AttachmentPreviewState::Kind::unsupported;
    next.title = fileName;
    next.mimeType = mimeType;
    next.locator = locator;
    const QString extension = attachment_text::fileIconExtension(fileName);
    // The label drops the extension's first character, so .pdf reads PDF, while the colour lookup
    // gets the extension whole.
    next.iconExtension = extension.mid(1).toUpper();
    next.iconColor = attachment_text::fileIconColor(extension);
    return open(std::move(next));
}

core::Future<core::Done> AttachmentPreviewHost::open(AttachmentPreviewState next)
{
    if (_pending)
        _pending->resolve(core::Done{}); // the one still open is replaced
    _pending = core::Promise<core::Done>();
    // Taken before setState(), whose signal may lead a handler to close() and so empty _pending.
    auto future = _pending->future();
    setState(std::move(next));
    return future;
}

void AttachmentPreviewHost::close()
{
    // The state is emptied first, so whoever waits on the future finds the preview already closed.
    // With nothing open, neither a signal nor an answer follows.
    setState({});
    if (!_pending)
        return;
    auto promise = std::move(*_pending);
    _pending.reset();
    promise.resolve(core::Done{});
}

void AttachmentPreviewHost::shareText()
{
    // The text page stays open while its file is shared.
    if (_state.textOpen() && _coordinator)
        _coordinator->shareMany(this, {_state.path});
}

void AttachmentPreviewHost::shareFile()
{
    if (!_state.unsupportedOpen() || !_coordinator)
        return;
    // Copied first, because close() resets the state that holds the locator.
    const QString locator = _state.locator;
    close();
    _coordinator->shareMany(this, {locator});
}

void AttachmentPreviewHost::saveFile()
{
    if (!_state.unsupportedOpen() || !_coordinator)
        return;
    const QString locator = _state.locator;
    const QString name = _state.title;
    close();
    _coordinator->save(locator, name);
}

void AttachmentPreviewHost::setState(AttachmentPreviewState next)
{
    // Showing an identical preview again emits nothing, though open() has already renewed the
    // promise.
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

} // namespace osvara::chat
