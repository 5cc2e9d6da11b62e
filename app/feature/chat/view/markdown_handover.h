#pragma once
// MarkdownHandover: the streamed content of an answer whose view goes away, for the view that shows
// the same answer next (the answer leaving its work summary for a bubble of its own), so that one
// takes the parse and the built blocks over instead of making them again. A view still alive offers
// its content (it gives it up only once it has left the window); a view destroyed leaves it, held
// until it is taken, replaced or a second has passed. A view whose place went away (its host left the
// window) waits here the same way for the next place of its key, which takes it over whole: its made
// blocks are not made again.
#include "render/rillmark_document.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace osvara::chat {

class MarkdownHandover {
public:
    // The one the chat's Markdown views share.
    static MarkdownHandover &shared();

    MarkdownHandover();

    // A live view's content under the key: the source gives it for a text, or null.
    using Source = std::function<rillmark::RillmarkDocument::ContentPtr(const QString &text)>;
    void offer(const QString &key, const void *owner, Source source);
    void withdraw(const void *owner);
    // Holds the content under the key (an earlier entry of the key is dropped).
    void leave(const QString &key, rillmark::RillmarkDocument::ContentPtr content);
    // The content under the key whose text text begins with, else null (what was left stays).
    rillmark::RillmarkDocument::ContentPtr take(const QString &key, const QString &text);
    // Holds a view without a place under the key (an earlier view of the key is deleted); deleted
    // when not taken within a second.
    void parkView(const QString &key, QQuickItem *view);
    // The view waiting under the key, made by that engine, else null; it is the caller's then.
    QQuickItem *takeView(const QString &key, const QQmlEngine *engine);
    int parkedViews() const { return int(_views.size()); }
    void clear();
    int size() const { return int(_left.size()); }

private:
    struct Left {
        QString key;
        rillmark::RillmarkDocument::ContentPtr content;
    };
    struct Offer {
        QString key;
        const void *owner = nullptr;
        Source source;
    };
    struct Parked {
        QString key;
        QPointer<QQuickItem> view;
        QPointer<QQmlEngine> engine;
    };
    // Deleted while its engine lives; one whose engine is gone is left alone (its parts are gone).
    static void dropView(const Parked &parked);
    static constexpr int kMaxEntries = 4;
    std::vector<Offer> _offers;
    std::vector<Left> _left;
    std::vector<Parked> _views;
    QTimer _expiry;
    QTimer _viewExpiry;
};

} // namespace osvara::chat
