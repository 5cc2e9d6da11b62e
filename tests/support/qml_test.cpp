/*
 * A test fixture that loads a piece of QML into a real window and fails the test if Qt logged an
 * unexpected warning meanwhile. SetUp installs a message handler and makes the engine, load()
 * builds the item and waits until its window is exposed, and TearDown takes everything down before
 * it checks the captured lines. The handler is a plain function, so the captured and expected
 * lines live in file-level variables shared by all tests in the process and are cleared in SetUp.
 */
#include "qml_test.h"

#include "wait.h"

#include <QImage>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace osvara::test {
namespace {

// Guards the two lists below, since Qt may call a message handler from whichever thread logs.
QMutex warningMutex;
QStringList capturedWarnings;
QStringList expectedLines;
QtMessageHandler previousHandler = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && !QmlTest::isPlatformNoise(message)) {
        QMutexLocker lock(&warningMutex);
        // A message is expected if it contains a registered text anywhere, however often it
        // appears. The text must be registered before the message is logged, as nothing is
        // filtered afterwards.
        const bool expected = std::any_of(expectedLines.cbegin(), expectedLines.cend(),
                                          [&](const QString &line) { return message.contains(line); });
        if (!expected)
            capturedWarnings << message;
    }
    // Runs after the lock is released and for every message, so captured and ignored lines still
    // reach the usual output.
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

bool QmlTest::isPlatformNoise(const QString &message)
{
    static const QStringList noise = {
        u"This plugin does not support propagateSizeHints()"_s,
        u"This plugin does not support raise()"_s,
        u"This plugin does not support grabbing the keyboard"_s,
        u"QFont::setPointSizeF"_s,
        u"Could not find the Qt platform plugin"_s,
        // A video frame drawn without a GPU (software scene graph) is converted on the CPU.
        u"No RHI backend. Using CPU conversion."_s,
    };
    for (const QString &n : noise)
        if (message.contains(n))
            return true;
    return false;
}

QList<QQuickItem *> QmlTest::visualDescendants(QQuickItem *from, const QString &objectName)
{
    QList<QQuickItem *> out;
    if (!from)
        return out;
    if (from->objectName() == objectName)
        out << from;
    // Walks childItems(), the visual tree, which also holds items whose QObject parent is
    // elsewhere. Parents come before their children in the result.
    for (QQuickItem *child : from->childItems())
        out << visualDescendants(child, objectName);
    return out;
}

// Depth first, so a match deep in an early child wins over a shallow one in a later sibling.
QQuickItem *QmlTest::findVisual(QQuickItem *from, const QString &objectName)
{
    if (!from)
        return nullptr;
    if (from->objectName() == objectName)
        return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = findVisual(child, objectName))
            return found;
    return nullptr;
}

QList<QQuickItem *> QmlTest::all(const QString &objectName) const
{
    return _window ? visualDescendants(_window->contentItem(), objectName) : QList<QQuickItem *>{};
}

void QmlTest::SetUp()
{
    {
        QMutexLocker lock(&warningMutex);
        capturedWarnings.clear();
        expectedLines.clear();
    }
    previousHandler = qInstallMessageHandler(captureHandler);
    _engine = std::make_unique<QQmlEngine>();
    _engine->addImportPath(u"qrc:/qt/qml"_s);
}

void QmlTest::TearDown()
{
    // Delivers events still queued while the handler is in place, so late warnings count for this
    // test.
    QCoreApplication::processEvents();
    // The root is a QObject child of the window and goes with it. The engine is destroyed last
    // because the items' bindings run in it.
    _window.reset();
    _root = nullptr;
    _engine.reset();
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&warningMutex);
    EXPECT_TRUE(capturedWarnings.isEmpty()) << "QML warnings:\n"
                                            << capturedWarnings.join(u'\n').toStdString();
}

void QmlTest::expectLogLine(const QString &containing)
{
    QMutexLocker lock(&warningMutex);
    expectedLines << containing;
}

const QStringList &QmlTest::warnings() const
{
    return capturedWarnings;
}

QQuickItem *QmlTest::load(const QByteArray &qml, const QVariantMap &initialProperties, QSize size)
{
    QQmlComponent component(_engine.get());
    component.setData(qml, QUrl(u"qrc:/test/Inline.qml"_s));
    if (component.isError()) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(initialProperties);
    if (!object) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    // Keeps the JavaScript garbage collector from deleting the object; C++ decides its lifetime
    // from here.
    _engine->setObjectOwnership(object, QQmlEngine::CppOwnership);
    _root = qobject_cast<QQuickItem *>(object);
    if (!_root) {
        ADD_FAILURE() << "root is not an Item";
        // Nothing owns the object yet, so it must be deleted by hand.
        delete object;
        return nullptr;
    }
    _window = std::make_unique<QQuickWindow>();
    _window->resize(size);
    // The hook is emptied before it runs, so it serves one load only. It sees the window sized,
    // but not yet shown and without the root.
    if (_windowMade)
        std::exchange(_windowMade, {})(*_window);
    // The QObject parent settles ownership; the visual parent on the next line is what makes the
    // item get drawn.
    _root->setParent(_window.get());
    _root->setParentItem(_window->contentItem());
    _root->setSize(size);
    _window->show();
    // Showing a window is asynchronous, and without exposure nothing is rendered for the test to
    // inspect.
    if (!waitFor([this] { return _window->isExposed(); })) {
        ADD_FAILURE() << "the test window was never exposed";
        return nullptr;
    }
    QCoreApplication::processEvents();
    return _root;
}

bool QmlTest::screenshot(const QString &path)
{
    if (!_window)
        return false;
    QImage image = _window->grabWindow();
    return !image.isNull() && image.save(path);
}

} // namespace osvara::test
