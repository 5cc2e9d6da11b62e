#pragma once
// ColorTokens: the views' colours beyond the palette, one name with a dark and a light value each.
// Names give the family and the lightness in percent of the dark value (veil: white over a
// surface, shade: black over it, AlphaN: N percent opaque); the light value turns the lightness
// over so that every pair of colours keeps its contrast.
#include <QColor>
#include <QObject>

namespace osvara::core {

struct ColorTokens {
    Q_GADGET
    Q_PROPERTY(QColor neutral0 MEMBER neutral0 CONSTANT)
    Q_PROPERTY(QColor neutral5 MEMBER neutral5 CONSTANT)
    Q_PROPERTY(QColor neutral6 MEMBER neutral6 CONSTANT)
    Q_PROPERTY(QColor neutral7Alpha0 MEMBER neutral7Alpha0 CONSTANT)
    Q_PROPERTY(QColor neutral7Alpha85 MEMBER neutral7Alpha85 CONSTANT)
    Q_PROPERTY(QColor neutral8 MEMBER neutral8 CONSTANT)
    Q_PROPERTY(QColor neutral9 MEMBER neutral9 CONSTANT)
    Q_PROPERTY(QColor neutral10 MEMBER neutral10 CONSTANT)
    Q_PROPERTY(QColor neutral10b MEMBER neutral10b CONSTANT)
    Q_PROPERTY(QColor neutral11 MEMBER neutral11 CONSTANT)
    Q_PROPERTY(QColor neutral11b MEMBER neutral11b CONSTANT)
    Q_PROPERTY(QColor neutral12 MEMBER neutral12 CONSTANT)
    Q_PROPERTY(QColor neutral15 MEMBER neutral15 CONSTANT)
    Q_PROPERTY(QColor neutral15b MEMBER neutral15b CONSTANT)
    Q_PROPERTY(QColor neutral16 MEMBER neutral16 CONSTANT)
    Q_PROPERTY(QColor neutral17 MEMBER neutral17 CONSTANT)
    Q_PROPERTY(QColor neutral18 MEMBER neutral18 CONSTANT)
    Q_PROPERTY(QColor neutral19 MEMBER neutral19 CONSTANT)
    Q_PROPERTY(QColor neutral20 MEMBER neutral20 CONSTANT)
    Q_PROPERTY(QColor neutral21 MEMBER neutral21 CONSTANT)
    Q_PROPERTY(QColor neutral24Alpha13 MEMBER neutral24Alpha13 CONSTANT)
    Q_PROPERTY(QColor neutral25 MEMBER neutral25 CONSTANT)
    Q_PROPERTY(QColor neutral37 MEMBER neutral37 CONSTANT)
    Q_PROPERTY(QColor neutral44 MEMBER neutral44 CONSTANT)
    Q_PROPERTY(QColor neutral46 MEMBER neutral46 CONSTANT)
    Q_PROPERTY(QColor neutral51 MEMBER neutral51 CONSTANT)
    Q_PROPERTY(QColor neutral62 MEMBER neutral62 CONSTANT)
    Q_PROPERTY(QColor neutral63 MEMBER neutral63 CONSTANT)
    Q_PROPERTY(QColor neutral64 MEMBER neutral64 CONSTANT)
    Q_PROPERTY(QColor neutral65 MEMBER neutral65 CONSTANT)
    Q_PROPERTY(QColor neutral66 MEMBER neutral66 CONSTANT)
    Q_PROPERTY(QColor neutral69 MEMBER neutral69 CONSTANT)
    Q_PROPERTY(QColor neutral80 MEMBER neutral80 CONSTANT)
    Q_PROPERTY(QColor neutral81 MEMBER neutral81 CONSTANT)
    Q_PROPERTY(QColor neutral84 MEMBER neutral84 CONSTANT)
    Q_PROPERTY(QColor neutral91 MEMBER neutral91 CONSTANT)
    Q_PROPERTY(QColor neutral95 MEMBER neutral95 CONSTANT)
    Q_PROPERTY(QColor neutral96 MEMBER neutral96 CONSTANT)
    Q_PROPERTY(QColor neutral96b MEMBER neutral96b CONSTANT)
    Q_PROPERTY(QColor neutral96c MEMBER neutral96c CONSTANT)
    Q_PROPERTY(QColor neutral100 MEMBER neutral100 CONSTANT)
    Q_PROPERTY(QColor red71 MEMBER red71 CONSTANT)
    Q_PROPERTY(QColor shade0 MEMBER shade0 CONSTANT)
    Q_PROPERTY(QColor shade50 MEMBER shade50 CONSTANT)
    Q_PROPERTY(QColor shade60 MEMBER shade60 CONSTANT)
    Q_PROPERTY(QColor shade68 MEMBER shade68 CONSTANT)
    Q_PROPERTY(QColor veil6 MEMBER veil6 CONSTANT)
    Q_PROPERTY(QColor veil12 MEMBER veil12 CONSTANT)
    Q_PROPERTY(QColor veil70 MEMBER veil70 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha16 MEMBER violet70Alpha16 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha86 MEMBER violet70Alpha86 CONSTANT)
    Q_PROPERTY(QColor violet81 MEMBER violet81 CONSTANT)
    Q_PROPERTY(QColor violet88 MEMBER violet88 CONSTANT)
public:
    QColor neutral0;
    QColor neutral5;
    QColor neutral6;
    QColor neutral7Alpha0;
    QColor neutral7Alpha85;
    QColor neutral8;
    QColor neutral9;
    QColor neutral10;
    QColor neutral10b;
    QColor neutral11;
    QColor neutral11b;
    QColor neutral12;
    QColor neutral15;
    QColor neutral15b;
    QColor neutral16;
    QColor neutral17;
    QColor neutral18;
    QColor neutral19;
    QColor neutral20;
    QColor neutral21;
    QColor neutral24Alpha13;
    QColor neutral25;
    QColor neutral37;
    QColor neutral44;
    QColor neutral46;
    QColor neutral51;
    QColor neutral62;
    QColor neutral63;
    QColor neutral64;
    QColor neutral65;
    QColor neutral66;
    QColor neutral69;
    QColor neutral80;
    QColor neutral81;
    QColor neutral84;
    QColor neutral91;
    QColor neutral95;
    QColor neutral96;
    QColor neutral96b;
    QColor neutral96c;
    QColor neutral100;
    QColor red71;
    QColor shade0;
    QColor shade50;
    QColor shade60;
    QColor shade68;
    QColor veil6;
    QColor veil12;
    QColor veil70;
    QColor violet70Alpha16;
    QColor violet70Alpha86;
    QColor violet81;
    QColor violet88;
    bool operator==(const ColorTokens &) const = default;

    // The tokens of the dark or the light theme, built once.
    static const ColorTokens &of(bool dark);
};

} // namespace osvara::core
