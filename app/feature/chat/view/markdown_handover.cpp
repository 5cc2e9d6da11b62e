/*
 * Passes rendered content and whole views between chat views through three short lists matched by
 * key. Content left behind is looked at first, then live owners are asked; parked views are a
 * separate path, matched by engine too. Two single-shot timers empty the left content and the
 * parked views, while offers stay until they are withdrawn, replaced or cleared.
 */
#include "feature/chat/view/markdown_handover.h"

namespace osvara::chat {

MarkdownHandover &MarkdownHandover::shared()
{
    // Never destroyed: its timer must not outlive the application object's thread data.
    static auto *handover = new MarkdownHandover;
    return *handover;
}

MarkdownHandover::MarkdownHandover()
{
    // Each timer serves its whole list and starts over with every new entry: content left at 0 ms
    // and at 600 ms both goes at 1600 ms.
    _expiry.setSingleShot(true);
    _expiry.setInterval(1000);
    QObject::connect(&_expiry, &QTimer::timeout, [this] { _left.clear(); });
    _viewExpiry.setSingleShot(true);
    _viewExpiry.setInterval(1000);
    QObject::connect(&_viewExpiry, &QTimer::timeout, [this] {
        // Moved out first, so the list is already empty while the views are dropped.
        const std::vector<Parked> views = std::move(_views);
        _views.clear();
        for (const Parked &p : views)
            dropView(p);
    });
}

void MarkdownHandover::dropView(const Parked &parked)
{
    if (parked.view && parked.engine)
        parked.view->deleteLater();
}

void MarkdownHandover::parkView(const QString &key, QQuickItem *view)
{
    if (!view)
        return;
    // The copy still knows the views that erase_if removes. Only another view under the same key
    // is deleted; the view being parked again merely loses its old entry.
    const std::vector<Parked> earlier = _views;
    std::erase_if(_views, [&](const Parked &p) { return !p.view || p.key == key || p.view == view; });
    for (const Parked &p : earlier)
        if (p.view && p.view != view && p.key == key)
            dropView(p);
    // With four views waiting, the front one, parked longest ago, makes room.
    if (int(_views.size()) >= kMaxEntries) {
        dropView(_views.front());
        _views.erase(_views.begin());
    }
    _views.push_back({key, view, qmlEngine(view)});
    _viewExpiry.start();
}

QQuickItem *MarkdownHandover::takeView(const QString &key, const QQmlEngine *engine)
{
    if (key.isEmpty() || !engine)
        return nullptr;
    for (auto it = _views.begin(); it != _views.end(); ++it) {
        if (it->key != key || !it->view || it->engine != engine)
            continue;
        QQuickItem *view = it->view;
        _views.erase(it);
        if (_views.empty())
            _viewExpiry.stop();
        return view;
    }
    return nullptr;
}

void MarkdownHandover::offer(const QString &key, const void *owner, Source source)
{
    // One offer per owner: a new one replaces the old, and an empty key or null source just
    // withdraws.
    withdraw(owner);
    if (!key.isEmpty() && source)
        _offers.push_back({key, owner, std::move(source)});
}

void MarkdownHandover::withdraw(const void *owner)
{
    std::erase_if(_offers, [owner](const Offer &o) { return o.owner == owner; });
}

void MarkdownHandover::leave(const QString &key, rillmark::RillmarkDocument::ContentPtr content)
{
    if (key.isEmpty() || !content)
        return;
    std::erase_if(_left, [&key](const Left &l) { return l.key == key; });
    if (int(_left.size()) >= kMaxEntries)
        _left.erase(_left.begin());
    _left.push_back({key, std::move(content)});
    _expiry.start();
}

rillmark::RillmarkDocument::ContentPtr MarkdownHandover::take(const QString &key, const QString &text)
{
    for (auto it = _left.begin(); it != _left.end(); ++it) {
        // Left text "Hello" serves a request for "Hello world", not one for "Help"; a mismatch
        // stays in the list and the offers are tried.
        if (it->key != key || !text.startsWith(rillmark::RillmarkDocument::textOf(*it->content)))
            continue;
        rillmark::RillmarkDocument::ContentPtr content = std::move(it->content);
        _left.erase(it);
        if (_left.empty())
            _expiry.stop();
        return content;
    }
    // Copied: a source may withdraw offers while it gives its content up.
    const std::vector<Offer> offers = _offers;
    for (const Offer &o : offers)
        if (o.key == key)
            if (rillmark::RillmarkDocument::ContentPtr content = o.source(text))
                return content;
    return {};
}

void MarkdownHandover::clear()
{
    _left.clear();
    _offers.clear();
    _expiry.stop();
    const std::vector<Parked> views = std::move(_views);
    _views.clear();
    _viewExpiry.stop();
    for (const Parked &p : views)
        dropView(p);
}

} // namespace osvara::chat
