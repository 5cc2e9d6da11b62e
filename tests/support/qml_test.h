#pragma once
// Fixture for view tests: loads QML through the real modules and fails on any QML warning.
#include <QList>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace osvara::test {

class QmlTest : public ::testing::Test {
public:
    // Warnings that the offscreen platform prints and that say nothing about our views.
    static bool isPlatformNoise(const QString &message);

protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a component from QML text (imports and one object) with initial properties.
    // The root must be an Item; it is shown in an offscreen window of the given size.
    QQuickItem *load(const QByteArray &qml, const QVariantMap &initialProperties = {},
                     QSize size = {1280, 800});

    // Runs with the window of the next load before the window is shown, so a test can watch its
    // frames from the first one on.
    void onWindowMade(std::function<void(QQuickWindow &)> hook) { _windowMade = std::move(hook); }

    // Finds a descendant by objectName.
    template <typename T = QQuickItem> T *find(const QString &objectName) const
    {
        return _root ? _root->findChild<T *>(objectName) : nullptr;
    }

    // Items named objectName at or below `from` in the visual tree, in drawing order (Repeater and
    // ListView delegates have no QObject parent, so find() misses them).
    static QList<QQuickItem *> visualDescendants(QQuickItem *from, const QString &objectName);
    // The first of them, or null.
    static QQuickItem *findVisual(QQuickItem *from, const QString &objectName);
    // Every item of the window with that objectName.
    QList<QQuickItem *> all(const QString &objectName) const;

    // Saves a picture of the window, for a person to look at.
    bool screenshot(const QString &path);

    QQmlEngine &engine() { return *_engine; }
    QQuickWindow &window() { return *_window; }
    const QStringList &warnings() const;
    // A log line that the test expects (one containing that text) is not counted as a warning.
    static void expectLogLine(const QString &containing);

private:
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    QQuickItem *_root = nullptr;
    std::function<void(QQuickWindow &)> _windowMade;
};

} // namespace osvara::test
