#pragma once
// QentThemeModeWrapper: the top of the root view. Its first frame is dark; it then loads the stored
// theme choice and hands the frame the resulting mode and brightness. Items below it read the theme
// in force through the attached QentTheme.dark / QentTheme.colors / QentTheme.tokens / QentTheme.theme.
#include "core/theme/app_theme.h"
#include "core/theme/color_tokens.h"
#include "core/theme/qent_theme_manager.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::shared {

class QentThemeModeWrapper;

// The theme in force for one item: the nearest wrapper above it, else dark.
class QentThemeAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool dark READ dark NOTIFY changed FINAL)
    Q_PROPERTY(osvara::core::ColorStyles colors READ colors NOTIFY changed FINAL)
    Q_PROPERTY(osvara::core::ColorTokens tokens READ tokens NOTIFY changed FINAL)
    Q_PROPERTY(osvara::core::ThemeData theme READ theme NOTIFY changed FINAL)
public:
    explicit QentThemeAttached(QObject *attachee);
    bool dark() const;
    core::ColorStyles colors() const;
    const core::ColorTokens &tokens() const;
    core::ThemeData theme() const;
signals:
    void changed();

private:
    void resolve();
    QPointer<QQuickItem> _item;
    QPointer<QentThemeModeWrapper> _wrapper;
    QMetaObject::Connection _wrapperConnection;
};

class QentTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached only")
    QML_ATTACHED(osvara::shared::QentThemeAttached)
public:
    static QentThemeAttached *qmlAttachedProperties(QObject *object) { return new QentThemeAttached(object); }
};

class QentThemeModeWrapper : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // 0 system, 1 light, 2 dark.
    Q_PROPERTY(int themeMode READ themeModeIndex NOTIFY themeChanged FINAL)
    Q_PROPERTY(bool dark READ dark NOTIFY themeChanged FINAL)
    Q_PROPERTY(bool loaded READ loaded NOTIFY themeChanged FINAL)
    Q_PROPERTY(osvara::core::ThemeData theme READ theme NOTIFY themeChanged FINAL)
public:
    explicit QentThemeModeWrapper(QQuickItem *parent = nullptr);
    ~QentThemeModeWrapper() override;

    core::ThemeMode themeMode() const { return _mode; }
    int themeModeIndex() const { return int(_mode); }
    bool dark() const;
    bool loaded() const { return _loaded; }
    core::ThemeData theme() const;

    // Whether the operating system's palette looks dark: the system mode's answer while the desktop
    // states no colour scheme.
    static bool systemPrefersDark();

signals:
    void themeChanged();

protected:
    void componentComplete() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initializeTheme();
    void rebuild();
    void onWindowChanged(QQuickWindow *window);

    core::QentThemeManager &_manager;
    core::ThemeMode _mode = core::ThemeMode::dark;
    bool _systemDark = true;
    bool _loaded = false;
    bool _firstFrameShown = false;
    QMetaObject::Connection _frameConnection;
};

} // namespace osvara::shared
