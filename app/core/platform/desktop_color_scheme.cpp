/*
 * Turns the portal's colour-scheme answer into an optional dark preference and hands it to the
 * theme manager. start() subscribes and then asks for the present value; both paths end in take(),
 * so a later change replaces the earlier answer.
 */
#include "core/platform/desktop_color_scheme.h"

#include "core/theme/qent_theme_manager.h"

using namespace Qt::StringLiterals;

namespace osvara::core {

namespace {

const QString appearance = u"org.freedesktop.appearance"_s;
const QString colorScheme = u"color-scheme"_s;

} // namespace

std::optional<bool> DesktopColorScheme::prefersDarkFrom(const QVariant &value)
{
    // The portal sends an unsigned integer; a text or a flag is not a scheme.
    switch (value.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    // Without the type check above, the text "1" or a true flag would also convert to 1 and pass
    // for dark.
    const qlonglong scheme = value.toLongLong();
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return std::nullopt;
}

DesktopColorScheme::DesktopColorScheme(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{}

DesktopColorScheme::~DesktopColorScheme() = default;

void DesktopColorScheme::start()
{
    if (!_services.portal)
        return;
    // Watching starts before the read, so a change announced while the answer is under way is not
    // missed.
    _services.portal->watch(this, [this](const QString &group, const QString &key, const QVariant &value) {
        if (group == appearance && key == colorScheme)
            take(value);
    });
    _services.portal->read(appearance, colorScheme, this, [this](const QVariant &v) { take(v); });
}

void DesktopColorScheme::take(const QVariant &value)
{
    // An unrecognised value also clears the former preference: after 1 and then 0 the manager gets
    // true, then nothing.
    _prefersDark = prefersDarkFrom(value);
    if (_services.themes)
        _services.themes->setDesktopPrefersDark(_prefersDark);
}

} // namespace osvara::core
