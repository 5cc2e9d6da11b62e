#pragma once
// DesktopMotionSetting: the desktop's wish for no animations, read into the application's
// MotionPolicy at start and followed as it changes. GNOME's "enable-animations" of
// "org.gnome.desktop.interface" set to false, or KDE's "AnimationDurationFactor" of
// "org.kde.kdeglobals.KDE" at 0, asks for reduced motion; without a portal, or without either
// setting, animations are on. OSVARA_REDUCED_MOTION overrides the desktop: 1 asks for reduced
// motion, 0 for animations. UI thread only.
#include "core/platform/desktop_settings_portal.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace osvara::core {

class MotionPolicy;

class DesktopMotionSetting : public QObject {
    Q_OBJECT
public:
    struct Services {
        MotionPolicy *policy = nullptr;                // outlives the setting
        std::shared_ptr<DesktopSettingsPortal> portal; // none: no portal
        QString userOverride;                          // the value of OSVARA_REDUCED_MOTION
    };

    // The environment's override, as the process was started with it.
    static QString environmentOverride();

    explicit DesktopMotionSetting(Services services, QObject *parent = nullptr);
    ~DesktopMotionSetting() override;

    // Reads both settings and follows their changes from now on.
    void start();
    // What the desktop (or the override) asks for now.
    bool reducedMotion() const;

private:
    void apply();
    void takeAnimations(const QVariant &value);
    void takeDurationFactor(const QVariant &value);

    Services _services;
    std::optional<bool> _override;
    std::optional<bool> _animationsEnabled; // GNOME
    std::optional<double> _durationFactor;  // KDE
};

} // namespace osvara::core
