#pragma once
// The bundled font faces ("Manrope"); "Inter" comes from the system's fonts.
namespace osvara::shared {

// Registers the bundled faces with the font database; safe to call more than once.
void registerSharedFonts();

} // namespace osvara::shared
