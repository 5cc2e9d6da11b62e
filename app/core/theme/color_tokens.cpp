/*
 * Fills the two shared sets of view colours, one dark and one light, from a single table. A row
 * names a ColorTokens member by pointer and carries its two colours side by side; build walks the
 * rows and copies the colour that fits the flag. The first call of ColorTokens::of builds both
 * sets, and later calls only choose between them. To change a colour, edit its row: nothing else
 * here holds a second copy.
 */
#include "core/theme/color_tokens.h"

#include "core/theme/app_colors.h"

#include <array>

namespace osvara::core {
namespace {

QColor argb(quint32 v)
{
    // fromRgba keeps the top byte as alpha, so 0xD9111214 gets alpha 217. The QColor constructor
    // that takes a QRgb ignores that byte and would make the translucent rows opaque.
    return QColor::fromRgba(v);
}

// The user's bubble of the dark theme: a quarter of the accent over a dark violet ground.
QColor userBubbleOver(const QColor &accent)
{
    return QColor::fromRgbF(float(accent.redF() * 0.25 + 0.1), float(accent.greenF() * 0.25 + 0.1),
                            float(accent.blueF() * 0.25 + 0.12), 1.0f);
}

struct Entry {
    // A pointer to a member names a field without tying the row to an object, so the same table
    // can fill the dark set and the light one.
    QColor ColorTokens::*token;
    QColor dark;
    QColor light;
};

// Floating-point entries keep the values the views wrote with Qt.rgba, so that nothing moves by a bit.
const std::array<Entry, 53> &entries()
{
    // The size must match the number of rows, here and in the return type. Too many rows do not
    // compile, but too few leave empty entries at the end whose null member pointer build would
    // then write through. The table is made on the first call, so it does not depend on the order
    // in which static objects start up.
    static const std::array<Entry, 53> table{{
        {&ColorTokens::neutral0, argb(0xFF000000), argb(0xFFFFFFFF)},
        {&ColorTokens::neutral5, argb(0xFF0B0C10), argb(0xFFFFFFFF)},
        {&ColorTokens::neutral6, argb(0xFF0E0F12), argb(0xFFFFFFFF)},
        {&ColorTokens::neutral7Alpha0, argb(0x00111214), argb(0x00FDFDFD)},
        {&ColorTokens::neutral7Alpha85, argb(0xD9111214), argb(0xD9FDFDFD)},
        {&ColorTokens::neutral8, argb(0xFF111318), argb(0xFFFBFCFC)},
        {&ColorTokens::neutral9, argb(0xFF15161A), argb(0xFFFAFAFB)},
        {&ColorTokens::neutral10, argb(0xFF17191E), argb(0xFFF7F8F9)},
        {&ColorTokens::neutral10b, argb(0xFF15171C), argb(0xFFF9F9FA)},
        {&ColorTokens::neutral11, argb(0xFF1B1B1F), argb(0xFFF6F6F7)},
        {&ColorTokens::neutral11b, argb(0xFF181A1F), argb(0xFFF7F7F9)},
        {&ColorTokens::neutral12, argb(0xFF1A1B21), argb(0xFFF5F6F7)},
        {&ColorTokens::neutral15, argb(0xFF22242A), argb(0xFFF0F1F3)},
        {&ColorTokens::neutral15b, argb(0xFF22252C), argb(0xFFEFF0F3)},
        {&ColorTokens::neutral16, argb(0xFF24272D), argb(0xFFF1F2F5)},
        {&ColorTokens::neutral17, argb(0xFF2B2B2B), argb(0xFFEEEEEE)},
        {&ColorTokens::neutral18, argb(0xFF2A2D34), argb(0xFFEAEBEE)},
        {&ColorTokens::neutral19, argb(0xFF2B2E36), argb(0xFFE9EAED)},
        {&ColorTokens::neutral20, argb(0xFF2C313A), argb(0xFFE7E9ED)},
        {&ColorTokens::neutral21, argb(0xFF32343A), argb(0xFFE6E7EA)},
        {&ColorTokens::neutral24Alpha13, argb(0x22343A44), argb(0x22E1E3E8)},
        {&ColorTokens::neutral25, argb(0xFF3A3D45), argb(0xFFE0E1E5)},
        {&ColorTokens::neutral37, argb(0xFF565B68), argb(0xFFCBCDD4)},
        {&ColorTokens::neutral44, argb(0xFF6B6B73), argb(0xFF6F6F77)},
        {&ColorTokens::neutral46, argb(0xFF6B7280), argb(0xFF656C79)},
        {&ColorTokens::neutral51, argb(0xFF7A8089), argb(0xFF61666E)},
        {&ColorTokens::neutral62, argb(0xFF969BA5), argb(0xFF4F535C)},
        {&ColorTokens::neutral63, argb(0xFF9A9DA6), argb(0xFF4F5159)},
        {&ColorTokens::neutral64, argb(0xFFA0A0A8), argb(0xFF4E4E55)},
        {&ColorTokens::neutral65, argb(0xFF9CA3AF), argb(0xFF484E59)},
        {&ColorTokens::neutral66, argb(0xFFA3A6AF), argb(0xFF494C54)},
        {&ColorTokens::neutral69, argb(0xFFA9ADB5), argb(0xFF454950)},
        {&ColorTokens::neutral80, argb(0xFFC9CBD1), argb(0xFF33353C)},
        {&ColorTokens::neutral81, argb(0xFFC9CBD2), argb(0xFF32353C)},
        {&ColorTokens::neutral84, argb(0xFFD1D5DB), argb(0xFF2C3138)},
        {&ColorTokens::neutral91, argb(0xFFE5E7EB), argb(0xFF22252C)},
        {&ColorTokens::neutral95, argb(0xFFF1F2F4), argb(0xFF1C1F24)},
        {&ColorTokens::neutral96, argb(0xFFF3F4F6), argb(0xFF1A1D23)},
        {&ColorTokens::neutral96b, argb(0xFFF7F7F5), argb(0xFF21211A)},
        {&ColorTokens::neutral96c, argb(0xFFF4F5F8), argb(0xFF191B22)},
        {&ColorTokens::neutral100, argb(0xFFFFFFFF), argb(0xFF181818)},
        {&ColorTokens::red71, argb(0xFFFF6B78), argb(0xFFA6303B)},
        {&ColorTokens::shade0, argb(0x00000000), argb(0x00000000)},
        {&ColorTokens::shade50, argb(0x80000000), argb(0x80000000)},
        {&ColorTokens::shade60, QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.6f), argb(0x99000000)},
        {&ColorTokens::shade68, QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.68f), argb(0xAD000000)},
        {&ColorTokens::veil6, QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.06f),
         QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.05f)},
        {&ColorTokens::veil12, argb(0x1FFFFFFF), argb(0x17000000)},
        {&ColorTokens::veil70, QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.7f), argb(0x86000000)},
        {&ColorTokens::violet70Alpha16, QColor::fromRgbF(0.482f, 0.420f, 0.973f, 0.16f), argb(0x297B6BF8)},
        {&ColorTokens::violet70Alpha86, QColor::fromRgbF(0.482f, 0.420f, 0.973f, 0.86f), argb(0xDB7B6BF8)},
        {&ColorTokens::violet81, argb(0xFFA99DFF), argb(0xFF3F30A6)},
        {&ColorTokens::violet88, argb(0xFFC9C2FF), argb(0xFF3E30A6)},
    }};
    return table;
}

ColorTokens build(bool dark)
{
    ColorTokens tokens;
    // Only members named by a row are written, in table order, so if two rows named the same
    // member the later one would win.
    for (const Entry &e : entries())
        tokens.*e.token = dark ? e.dark : e.light;
    return tokens;
}

} // namespace

const ColorTokens &ColorTokens::of(bool dark)
{
    // Both sets are built on the first call, whichever flag it passes, and C++ makes that
    // initialisation happen once even with several threads. The returned reference stays valid
    // while the program runs, so callers need not copy the set.
    static const ColorTokens darkTokens = build(true);
    static const ColorTokens lightTokens = build(false);
    return dark ? darkTokens : lightTokens;
}

} // namespace osvara::core
