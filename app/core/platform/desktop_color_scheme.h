#pragma once
// DesktopColorScheme: the desktop's preferred colour scheme, read into the theme manager at start
// and followed as it changes, for the "system" theme mode. The settings portal's "color-scheme" of
// "org.freedesktop.appearance": 1 prefers dark, 2 prefers light; 0 (no preference), any other answer
// or no portal at all says nothing, and the application's default decides. UI thread only.
#include "core/platform/desktop_settings_portal.h"

#include <QObject>
#include <memory>
#include <optional>

namespace osvara::core {

class QentThemeManager;

class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    struct Services {
        QentThemeManager *themes = nullptr;            // outlives the setting
        std::shared_ptr<DesktopSettingsPortal> portal; // none: no portal
    };

    // Dark for 1, light for 2, nothing for anything else.
    static std::optional<bool> prefersDarkFrom(const QVariant &value);

    explicit DesktopColorScheme(Services services, QObject *parent = nullptr);
    ~DesktopColorScheme() override;

    // Reads the setting and follows its changes from now on.
    void start();
    std::optional<bool> prefersDark() const { return _prefersDark; }

private:
    void take(const QVariant &value);

    Services _services;
    std::optional<bool> _prefersDark;
};

} // namespace osvara::core
