#pragma once
// The bundled font faces ("Manrope" and the "lucide" icon font); "Inter" comes from the system's fonts.
namespace osvara::shared {

// Registers the bundled faces with the font database; safe to call more than once.
void registerSharedFonts();

} // namespace osvara::shared
