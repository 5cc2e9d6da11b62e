/*
 * Combines two desktop settings and an optional override into one reduced-motion flag for
 * MotionPolicy. Each portal answer updates its own field, and apply() then works out the result
 * from all of them, so the answers may come in either order.
 */
#include "core/platform/desktop_motion_setting.h"

#include "core/platform/motion_policy.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

namespace {

const QString gnomeGroup = u"org.gnome.desktop.interface"_s;
const QString gnomeKey = u"enable-animations"_s;
const QString kdeGroup = u"org.kde.kdeglobals.KDE"_s;
const QString kdeKey = u"AnimationDurationFactor"_s;

// Case and outer blanks do not count: " Yes " gives true, while "2" or an empty text gives
// nothing.
std::optional<bool> flag(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"1"_s || t == u"true"_s || t == u"yes"_s || t == u"on"_s)
        return true;
    if (t == u"0"_s || t == u"false"_s || t == u"no"_s || t == u"off"_s)
        return false;
    return std::nullopt;
}

} // namespace

QString DesktopMotionSetting::environmentOverride()
{
    return qEnvironmentVariable("OSVARA_REDUCED_MOTION");
}

// The override is parsed once, here; a text flag() does not know leaves the decision to the
// desktop.
DesktopMotionSetting::DesktopMotionSetting(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services)), _override(flag(_services.userOverride))
{}

DesktopMotionSetting::~DesktopMotionSetting() = default;

void DesktopMotionSetting::start()
{
    // Applied before the portal is looked at, so that an override reaches the policy even without
    // one.
    apply();
    if (!_services.portal)
        return;
    _services.portal->watch(this, [this](const QString &group, const QString &key, const QVariant &value) {
        if (group == gnomeGroup && key == gnomeKey)
            takeAnimations(value);
        else if (group == kdeGroup && key == kdeKey)
            takeDurationFactor(value);
    });
    _services.portal->read(gnomeGroup, gnomeKey, this, [this](const QVariant &v) { takeAnimations(v); });
    _services.portal->read(kdeGroup, kdeKey, this, [this](const QVariant &v) { takeDurationFactor(v); });
}

bool DesktopMotionSetting::reducedMotion() const
{
    if (_override)
        return *_override;
    // Either setting is enough, and an unknown one counts as animations on: factor 0 with no GNOME
    // value gives true, factor 0.5 gives false.
    return (_animationsEnabled && !*_animationsEnabled) || (_durationFactor && *_durationFactor == 0);
}

// Any other type, the invalid value of a missing setting included, clears the field, so no old
// answer lingers.
void DesktopMotionSetting::takeAnimations(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<bool>())
        _animationsEnabled = value.toBool();
    else if (value.metaType() == QMetaType::fromType<QString>())
        _animationsEnabled = flag(value.toString());
    else
        _animationsEnabled.reset();
    apply();
}

void DesktopMotionSetting::takeDurationFactor(const QVariant &value)
{
    // KDE's portal hands the configured text, others a number.
    bool ok = false;
    const double factor = value.isValid() ? value.toDouble(&ok) : 0;
    // The text "0" and the number 0 both give factor 0; a text that is no number clears the factor
    // instead of passing for 0.
    _durationFactor = ok ? std::optional<double>(factor) : std::nullopt;
    apply();
}

void DesktopMotionSetting::apply()
{
    if (_services.policy)
        _services.policy->setReducedMotion(reducedMotion());
}

} // namespace osvara::core
