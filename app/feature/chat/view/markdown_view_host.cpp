/*
 * Gives a place in the scene a Markdown view that can move on when the place goes away. On
 * completion or on entering a window, place() takes a parked view of the same key or makes one,
 * passes it the inputs and follows its height. On leaving the window, release() holds the view and
 * parks it, or deletes it when there is no key. The setters store each input as well as forward
 * it, so the host's fields supply any view placed later.
 */
#include "feature/chat/view/markdown_view_host.h"

#include "feature/chat/view/markdown_handover.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// One per engine, kept by it.
QQmlComponent *viewComponent(QQmlEngine *engine)
{
    const QString name = u"osvaraMarkdownViewComponent"_s;
    auto *component = engine->findChild<QQmlComponent *>(name, Qt::FindDirectChildrenOnly);
    if (!component) {
        component = new QQmlComponent(engine, engine);
        component->setObjectName(name);
        component->setData("import Osvara.Chat\nMessageMarkdownContent {}\n",
                           QUrl(u"qrc:/osvara/chat/markdown_view_host.qml"_s));
    }
    return component;
}

} // namespace

MarkdownViewHost::MarkdownViewHost(QQuickItem *parent) : QQuickItem(parent) {}

// The connections are cut before the base destructor deletes the child view, as the height handler
// reads _view, a member that is gone by then.
MarkdownViewHost::~MarkdownViewHost()
{
    // A view still here goes with its place (it is a child of this object).
    disconnect(_heightConnection);
    disconnect(_hasTextConnection);
}

void MarkdownViewHost::componentComplete()
{
    QQuickItem::componentComplete();
    // The window may have been set before completion, when itemChange() places nothing, so it is
    // picked up here.
    if (window())
        _window = window();
    place();
}

void MarkdownViewHost::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange || !isComponentComplete())
        return;
    if (value.window) {
        _window = value.window;
        place();
    } else {
        release();
    }
}

void MarkdownViewHost::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Width goes down to the view; height comes back through its implicit height.
    if (_view && newGeometry.width() != oldGeometry.width())
        _view->setWidth(newGeometry.width());
}

void MarkdownViewHost::place()
{
    if (_view)
        return;
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    QQuickItem *view = MarkdownHandover::shared().takeView(_key, engine);
    if (view) {
        // The first parent takes ownership back from the window the view waited under, the second
        // puts it into the scene.
        view->setParent(this);
        view->setParentItem(this);
        _view = view;
        _markdown =
            qobject_cast<MessageMarkdownController *>(view->property("controller").value<QObject *>());
        giveInputs();
    } else {
        view = makeView();
        if (!view)
            return;
    }
    view->setPosition({0, 0});
    view->setWidth(width());
    _heightConnection = connect(view, &QQuickItem::implicitHeightChanged, this,
                                [this] { setImplicitHeight(_view ? _view->implicitHeight() : 0); });
    if (_markdown)
        _hasTextConnection = connect(_markdown, &MessageMarkdownController::inputChanged, this,
                                     &MarkdownViewHost::readHasText);
    // Read once by hand, as changes made before the connection, such as by giveInputs(), sent
    // nothing here.
    setImplicitHeight(view->implicitHeight());
    // What changed while it waited is applied now, from this place's inputs.
    if (_markdown)
        _markdown->setHeld(false);
    emit viewChanged();
    readHasText();
}

void MarkdownViewHost::readHasText()
{
    const bool now = _markdown && _markdown->hasText();
    if (now == _hasText)
        return;
    _hasText = now;
    emit hasTextChanged();
}

QQuickItem *MarkdownViewHost::makeView()
{
    QQmlEngine *engine = qmlEngine(this);
    QQmlComponent *component = viewComponent(engine);
    // In the engine's own context: the view outlives the row that made it.
    QObject *object = component->beginCreate(engine->rootContext());
    auto *view = qobject_cast<QQuickItem *>(object);
    if (!view) {
        qWarning() << "MarkdownViewHost: no view:" << component->errorString();
        delete object;
        return nullptr;
    }
    // Keeps the JavaScript garbage collector from deleting a view that C++ hands on.
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    view->setParent(this);
    view->setParentItem(this);
    _view = view;
    _markdown = qobject_cast<MessageMarkdownController *>(view->property("controller").value<QObject *>());
    // Runs between beginCreate() and completeCreate(), so the view completes with its inputs
    // already set.
    giveInputs();
    component->completeCreate();
    return view;
}

void MarkdownViewHost::release()
{
    if (!_view)
        return;
    disconnect(_heightConnection);
    disconnect(_hasTextConnection);
    QQuickItem *view = _view;
    if (_markdown)
        _markdown->setHeld(true);
    // Cleared before the view leaves the scene, so that code run by that step finds this host
    // without a view and forwards nothing.
    _view = nullptr;
    _markdown = nullptr;
    view->setParentItem(nullptr);
    // Kept by the window this place left (deleted with it), until the next place takes it.
    if (_key.isEmpty() || !_window) {
        view->setParent(nullptr);
        view->deleteLater();
        return;
    }
    // Ownership must leave this object, or destroying the host would delete the parked view. The
    // item itself has no window by now; _window still names the one it left.
    view->setParent(_window);
    MarkdownHandover::shared().parkView(_key, view);
}

// setProperty() matches by name at run time, so the names must equal the view's property names; a
// wrong one would not stop the build. With no view the value waits in its field for giveInputs().
void MarkdownViewHost::forward(const char *name, const QVariant &value)
{
    if (_view)
        _view->setProperty(name, value);
}

// Sets every input, defaults too, since a view taken over still carries the values of its former
// place.
void MarkdownViewHost::giveInputs()
{
    if (!_view)
        return;
    _view->setObjectName(_viewName);
    forward("shareKey", _key);
    forward("textModel", QVariant::fromValue(_textModel.data()));
    forward("textRow", _textRow);
    forward("text", _text);
    forward("isStreaming", _isStreaming);
    forward("visibleTop", _visibleTop);
    forward("visibleBottom", _visibleBottom);
}

// A view in place stays when the key changes; the new key counts when release() parks it, or when
// place() next looks for one.
void MarkdownViewHost::setKey(const QString &key)
{
    if (_key == key)
        return;
    _key = key;
    forward("shareKey", key);
    emit keyChanged();
}

void MarkdownViewHost::setViewName(const QString &name)
{
    if (_viewName == name)
        return;
    _viewName = name;
    if (_view)
        _view->setObjectName(name);
    emit viewNameChanged();
}

void MarkdownViewHost::setText(const QString &text)
{
    if (_text == text)
        return;
    _text = text;
    forward("text", text);
    emit textChanged();
}

void MarkdownViewHost::setTextModel(QObject *model)
{
    if (_textModel == model)
        return;
    _textModel = model;
    forward("textModel", QVariant::fromValue(model));
    emit textModelChanged();
}

void MarkdownViewHost::setTextRow(int row)
{
    if (_textRow == row)
        return;
    _textRow = row;
    forward("textRow", row);
    emit textRowChanged();
}

void MarkdownViewHost::setIsStreaming(bool on)
{
    if (_isStreaming == on)
        return;
    _isStreaming = on;
    forward("isStreaming", on);
    emit isStreamingChanged();
}

// Compared exactly: any fractional change goes through, and a repeated value emits nothing.
void MarkdownViewHost::setVisibleTop(qreal top)
{
    if (_visibleTop == top)
        return;
    _visibleTop = top;
    forward("visibleTop", top);
    emit visibleTopChanged();
}

void MarkdownViewHost::setVisibleBottom(qreal bottom)
{
    if (_visibleBottom == bottom)
        return;
    _visibleBottom = bottom;
    forward("visibleBottom", bottom);
    emit visibleBottomChanged();
}

} // namespace osvara::chat
