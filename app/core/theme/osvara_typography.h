#pragma once
// The named title styles, in the family "Manrope", weight 600. Every caller passes desktopLayout true.
#include "core/theme/text_style.h"

namespace osvara::core {

struct OsvaraTypography {
    static TextStyle authTitle(bool desktopLayout);
    static TextStyle pageTitle(bool desktopLayout);
    static TextStyle sectionTitle(bool desktopLayout);
    static TextStyle goalTitle(bool desktopLayout);
    static TextStyle streakTitle(bool desktopLayout);
};

} // namespace osvara::core
