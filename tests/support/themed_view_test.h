#pragma once
// A view fixture run once in the light and once in the dark theme: the stored theme mode is set
// before the view loads under a theme wrapper (over the frame's background, as in the window), and
// the shown page is read against the palette.
#include "core/storage/qent_storage.h"
#include "core/theme/app_colors.h"
#include "core/theme/qent_theme_manager.h"
#include "theme_pixels.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace osvara::test {

struct ThemeCase {
    const char *name;
    bool dark;
};

inline void PrintTo(const ThemeCase &c, std::ostream *os)
{
    *os << c.name;
}

inline auto themeCases()
{
    return ::testing::Values(ThemeCase{"light", false}, ThemeCase{"dark", true});
}

inline std::string themeCaseName(const ::testing::TestParamInfo<ThemeCase> &entry)
{
    return entry.param.name;
}

// The QML that puts a page over the frame's background under a theme wrapper, the page bound to the
// wrapper's required `controller`.
inline QByteArray themedPage(const QByteArray &imports, const QByteArray &controllerType,
                             const QByteArray &page)
{
    return "import QtQuick\nimport Osvara.Shared\n" + imports +
           "\nQentThemeModeWrapper {\nid: root\n"
           "required property " +
           controllerType +
           " controller\n"
           "Rectangle { anchors.fill: parent; color: root.QentTheme.colors.background }\n" +
           page + " }";
}

template <typename Base> class ThemedViewTest : public Base, public ::testing::WithParamInterface<ThemeCase> {
protected:
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(_dir.isValid());
        ASSERT_TRUE(core::QentStorage::instance()
                        .initializeDataBase(_dir.filePath(QStringLiteral("kv.db")))
                        .hasValue());
        core::QentThemeManager::instance().resetForTest();
        storeThemeMode(dark());
    }
    void TearDown() override
    {
        Base::TearDown();
        core::QentThemeManager::instance().resetForTest();
        core::QentStorage::instance().close();
    }
    bool dark() const { return this->GetParam().dark; }

    // Waits until the wrapper at the root has the stored mode in force.
    bool themed(QQuickItem *root)
    {
        return root && waitFor([&] {
                   return root->property("loaded").toBool() && root->property("dark").toBool() == dark();
               });
    }
    // The window's bottom-left corner is a page ground of the palette, and each text reads on its
    // ground.
    void expectThemedTexts(const QStringList &texts)
    {
        QCoreApplication::processEvents();
        QQuickItem *content = this->window().contentItem();
        const QImage frame = this->window().grabWindow();
        const core::ColorStyles palette = core::AppColors::getThemeColor(dark());
        const QColor corner = pixelOf(frame, content, {2, content->height() - 2});
        EXPECT_TRUE(corner == palette.background || corner == palette.surfaceBackground)
            << corner.name().toStdString();
        for (const QString &text : texts) {
            QQuickItem *item = textShowing(content, text);
            ASSERT_TRUE(item) << text.toStdString();
            EXPECT_TRUE(readsOnItsTheme(frame, item, dark()));
        }
    }
    // Saves theme_fixtures/<name>_<light|dark>.png and fails on any QML warning.
    void saveThemed(const QString &name)
    {
        QDir().mkpath(QStringLiteral("theme_fixtures"));
        EXPECT_TRUE(this->screenshot(QStringLiteral("theme_fixtures/") + name + u'_' +
                                     QString::fromUtf8(this->GetParam().name) + QStringLiteral(".png")));
        EXPECT_TRUE(this->warnings().isEmpty()) << this->warnings().join(u'\n').toStdString();
    }

private:
    QTemporaryDir _dir;
};

} // namespace osvara::test
