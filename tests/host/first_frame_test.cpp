// The main window's first frame: the background of the theme the user will see. The window shows
// before its root view; the root view's own first frame puts the same page background under its
// routes, even when a light mode is stored (its first build is always dark).
#include "app/osvara_state.h"
#include "core/storage/qent_storage.h"
#include "core/theme/app_theme.h"
#include "core/theme/qent_theme_manager.h"
#include "core/theme/theme_keys.h"
#include "host/main_host_window.h"
#include "qml_test.h"
#include "wait.h"

#include <QImage>
#include <QQmlEngine>
#include <QScreen>
#include <QTemporaryDir>

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

struct FirstFrameCase {
    bool withRootView; // the root view is loaded before the window shows (its routes cover the page)
    const char *name;
};

class FirstFrame : public test::QmlTest, public ::testing::WithParamInterface<FirstFrameCase> {
protected:
    void SetUp() override
    {
        test::QmlTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QentStorage::instance().initializeDataBase(dir.filePath(u"kv.db"_s)).hasValue());
        QentThemeManager::instance().resetForTest();
        // A light mode is stored; it must not reach the first frame.
        QentStorage::instance().store(theme_keys::appThemeMode, u"1"_s);
    }
    void TearDown() override
    {
        test::QmlTest::TearDown();
        QentThemeManager::instance().resetForTest();
        QentStorage::instance().close();
    }

    // Counts the pixels of the frame that differ from the colour.
    static qsizetype pixelsOtherThan(const QImage &frame, const QColor &colour)
    {
        const QImage image = frame.convertToFormat(QImage::Format_RGB32);
        qsizetype other = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                other += (line[x] & 0xFFFFFFu) != (colour.rgb() & 0xFFFFFFu);
        }
        return other;
    }

    QTemporaryDir dir;
    app::OsvaraState state{{}};
};

TEST_P(FirstFrame, IsTheThemeBackground)
{
    const QColor background = AppTheme::firstFrameBackground();
    // The root view's first build is dark; the window's colour is that build's page background.
    EXPECT_EQ(background, AppTheme::toThemeData(true, AppStyle()).scaffoldBackgroundColor);

    host::MainHostWindow window;
    window.setKeepsFrame(false);
    window.engine()->addImportPath(u"qrc:/qt/qml"_s);
    window.resize(host::MainHostWindow::kMinimumWidth, host::MainHostWindow::kMinimumHeight);
    QImage first;
    QColor firstPage;
    int frames = 0;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            if (frames++ > 0)
                return;
            first = window.screen()->grabWindow(window.winId()).toImage();
            if (QQuickItem *root = window.rootObject())
                if (auto *page = root->findChild<QQuickItem *>(u"frameBackground"_s))
                    firstPage = page->property("color").value<QColor>();
        },
        Qt::DirectConnection);
    if (GetParam().withRootView) {
        window.setInitialProperties({{u"appState"_s, QVariant::fromValue(&state)}});
        window.setSource(QUrl(u"qrc:/qt/qml/Osvara/Osvara.qml"_s));
        ASSERT_EQ(window.status(), QQuickView::Ready) << window.errors().value(0).toString().toStdString();
    }
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return frames > 0; }));
    ASSERT_FALSE(first.isNull());
    EXPECT_GE(first.width(), host::MainHostWindow::kMinimumWidth);
    if (!GetParam().withRootView) {
        EXPECT_EQ(pixelsOtherThan(first, background), 0)
            << "first frame at the centre: " << first.pixelColor(first.rect().center()).name().toStdString()
            << ", expected " << background.name().toStdString();
        return;
    }
    EXPECT_EQ(firstPage, background) << firstPage.name().toStdString();
    // The stored light mode follows after the first frame.
    auto *page = window.rootObject()->findChild<QQuickItem *>(u"frameBackground"_s);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(test::waitFor([&] { return page->property("color").value<QColor>() != background; }));
}

INSTANTIATE_TEST_SUITE_P(Window, FirstFrame,
                         ::testing::Values(FirstFrameCase{false, "beforeTheRootView"},
                                           FirstFrameCase{true, "withTheRootView"}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
