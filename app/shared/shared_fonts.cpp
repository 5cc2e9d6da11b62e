/*
 * Adds the bundled faces to Qt's application font database on the first call, and logs a warning
 * for a face that fails before going on to the next.
 */
#include "shared/shared_fonts.h"

#include "core/logging/qent_logger.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace osvara::shared {

void registerSharedFonts()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the loop, so later calls don't retry a failed face.
    registered = true;
    const QStringList faces = {u":/qt/qml/Osvara/Shared/fonts/Manrope-SemiBold.ttf"_s,
                               u":/qt/qml/Osvara/Shared/fonts/Manrope-Bold.ttf"_s,
                               u":/qt/qml/Osvara/Shared/fonts/lucide.ttf"_s};
    for (const QString &face : faces) {
        if (QFontDatabase::addApplicationFont(face) < 0)
            core::QentLogger::load(u"QentEngine"_s).warning(u"Font face not loaded: "_s + face);
    }
}

} // namespace osvara::shared
