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
    Q_PROPERTY(QColor blue31 MEMBER blue31 CONSTANT)
    Q_PROPERTY(QColor blue35 MEMBER blue35 CONSTANT)
    Q_PROPERTY(QColor blue54 MEMBER blue54 CONSTANT)
    Q_PROPERTY(QColor blue65 MEMBER blue65 CONSTANT)
    Q_PROPERTY(QColor blue74 MEMBER blue74 CONSTANT)
    Q_PROPERTY(QColor blue74b MEMBER blue74b CONSTANT)
    Q_PROPERTY(QColor blue77 MEMBER blue77 CONSTANT)
    Q_PROPERTY(QColor blue80 MEMBER blue80 CONSTANT)
    Q_PROPERTY(QColor blue81 MEMBER blue81 CONSTANT)
    Q_PROPERTY(QColor codePanel MEMBER codePanel CONSTANT)
    Q_PROPERTY(QColor codePanelRaised MEMBER codePanelRaised CONSTANT)
    Q_PROPERTY(QColor codePanelText MEMBER codePanelText CONSTANT)
    Q_PROPERTY(QColor green49 MEMBER green49 CONSTANT)
    Q_PROPERTY(QColor neutral0 MEMBER neutral0 CONSTANT)
    Q_PROPERTY(QColor neutral5 MEMBER neutral5 CONSTANT)
    Q_PROPERTY(QColor neutral6 MEMBER neutral6 CONSTANT)
    Q_PROPERTY(QColor neutral6b MEMBER neutral6b CONSTANT)
    Q_PROPERTY(QColor neutral7Alpha0 MEMBER neutral7Alpha0 CONSTANT)
    Q_PROPERTY(QColor neutral7Alpha85 MEMBER neutral7Alpha85 CONSTANT)
    Q_PROPERTY(QColor neutral8 MEMBER neutral8 CONSTANT)
    Q_PROPERTY(QColor neutral8Alpha90 MEMBER neutral8Alpha90 CONSTANT)
    Q_PROPERTY(QColor neutral8b MEMBER neutral8b CONSTANT)
    Q_PROPERTY(QColor neutral8c MEMBER neutral8c CONSTANT)
    Q_PROPERTY(QColor neutral8d MEMBER neutral8d CONSTANT)
    Q_PROPERTY(QColor neutral9 MEMBER neutral9 CONSTANT)
    Q_PROPERTY(QColor neutral9b MEMBER neutral9b CONSTANT)
    Q_PROPERTY(QColor neutral9c MEMBER neutral9c CONSTANT)
    Q_PROPERTY(QColor neutral10 MEMBER neutral10 CONSTANT)
    Q_PROPERTY(QColor neutral10Alpha72 MEMBER neutral10Alpha72 CONSTANT)
    Q_PROPERTY(QColor neutral10Alpha94 MEMBER neutral10Alpha94 CONSTANT)
    Q_PROPERTY(QColor neutral10b MEMBER neutral10b CONSTANT)
    Q_PROPERTY(QColor neutral11 MEMBER neutral11 CONSTANT)
    Q_PROPERTY(QColor neutral11b MEMBER neutral11b CONSTANT)
    Q_PROPERTY(QColor neutral11c MEMBER neutral11c CONSTANT)
    Q_PROPERTY(QColor neutral11d MEMBER neutral11d CONSTANT)
    Q_PROPERTY(QColor neutral11e MEMBER neutral11e CONSTANT)
    Q_PROPERTY(QColor neutral12 MEMBER neutral12 CONSTANT)
    Q_PROPERTY(QColor neutral12Alpha80 MEMBER neutral12Alpha80 CONSTANT)
    Q_PROPERTY(QColor neutral12b MEMBER neutral12b CONSTANT)
    Q_PROPERTY(QColor neutral12c MEMBER neutral12c CONSTANT)
    Q_PROPERTY(QColor neutral12d MEMBER neutral12d CONSTANT)
    Q_PROPERTY(QColor neutral12e MEMBER neutral12e CONSTANT)
    Q_PROPERTY(QColor neutral12f MEMBER neutral12f CONSTANT)
    Q_PROPERTY(QColor neutral12g MEMBER neutral12g CONSTANT)
    Q_PROPERTY(QColor neutral12h MEMBER neutral12h CONSTANT)
    Q_PROPERTY(QColor neutral13 MEMBER neutral13 CONSTANT)
    Q_PROPERTY(QColor neutral14 MEMBER neutral14 CONSTANT)
    Q_PROPERTY(QColor neutral14Alpha98 MEMBER neutral14Alpha98 CONSTANT)
    Q_PROPERTY(QColor neutral14c MEMBER neutral14c CONSTANT)
    Q_PROPERTY(QColor neutral14d MEMBER neutral14d CONSTANT)
    Q_PROPERTY(QColor neutral15 MEMBER neutral15 CONSTANT)
    Q_PROPERTY(QColor neutral15b MEMBER neutral15b CONSTANT)
    Q_PROPERTY(QColor neutral15c MEMBER neutral15c CONSTANT)
    Q_PROPERTY(QColor neutral15d MEMBER neutral15d CONSTANT)
    Q_PROPERTY(QColor neutral16 MEMBER neutral16 CONSTANT)
    Q_PROPERTY(QColor neutral16b MEMBER neutral16b CONSTANT)
    Q_PROPERTY(QColor neutral16c MEMBER neutral16c CONSTANT)
    Q_PROPERTY(QColor neutral16e MEMBER neutral16e CONSTANT)
    Q_PROPERTY(QColor neutral16f MEMBER neutral16f CONSTANT)
    Q_PROPERTY(QColor neutral16g MEMBER neutral16g CONSTANT)
    Q_PROPERTY(QColor neutral17 MEMBER neutral17 CONSTANT)
    Q_PROPERTY(QColor neutral18 MEMBER neutral18 CONSTANT)
    Q_PROPERTY(QColor neutral18b MEMBER neutral18b CONSTANT)
    Q_PROPERTY(QColor neutral18c MEMBER neutral18c CONSTANT)
    Q_PROPERTY(QColor neutral18d MEMBER neutral18d CONSTANT)
    Q_PROPERTY(QColor neutral19 MEMBER neutral19 CONSTANT)
    Q_PROPERTY(QColor neutral19b MEMBER neutral19b CONSTANT)
    Q_PROPERTY(QColor neutral19c MEMBER neutral19c CONSTANT)
    Q_PROPERTY(QColor neutral19d MEMBER neutral19d CONSTANT)
    Q_PROPERTY(QColor neutral20 MEMBER neutral20 CONSTANT)
    Q_PROPERTY(QColor neutral20b MEMBER neutral20b CONSTANT)
    Q_PROPERTY(QColor neutral21 MEMBER neutral21 CONSTANT)
    Q_PROPERTY(QColor neutral21b MEMBER neutral21b CONSTANT)
    Q_PROPERTY(QColor neutral21c MEMBER neutral21c CONSTANT)
    Q_PROPERTY(QColor neutral22 MEMBER neutral22 CONSTANT)
    Q_PROPERTY(QColor neutral22b MEMBER neutral22b CONSTANT)
    Q_PROPERTY(QColor neutral23 MEMBER neutral23 CONSTANT)
    Q_PROPERTY(QColor neutral23b MEMBER neutral23b CONSTANT)
    Q_PROPERTY(QColor neutral24 MEMBER neutral24 CONSTANT)
    Q_PROPERTY(QColor neutral24Alpha13 MEMBER neutral24Alpha13 CONSTANT)
    Q_PROPERTY(QColor neutral25 MEMBER neutral25 CONSTANT)
    Q_PROPERTY(QColor neutral25b MEMBER neutral25b CONSTANT)
    Q_PROPERTY(QColor neutral35 MEMBER neutral35 CONSTANT)
    Q_PROPERTY(QColor neutral37 MEMBER neutral37 CONSTANT)
    Q_PROPERTY(QColor neutral41 MEMBER neutral41 CONSTANT)
    Q_PROPERTY(QColor neutral44 MEMBER neutral44 CONSTANT)
    Q_PROPERTY(QColor neutral46 MEMBER neutral46 CONSTANT)
    Q_PROPERTY(QColor neutral46b MEMBER neutral46b CONSTANT)
    Q_PROPERTY(QColor neutral47 MEMBER neutral47 CONSTANT)
    Q_PROPERTY(QColor neutral48 MEMBER neutral48 CONSTANT)
    Q_PROPERTY(QColor neutral50Alpha35 MEMBER neutral50Alpha35 CONSTANT)
    Q_PROPERTY(QColor neutral51 MEMBER neutral51 CONSTANT)
    Q_PROPERTY(QColor neutral52Alpha10 MEMBER neutral52Alpha10 CONSTANT)
    Q_PROPERTY(QColor neutral52Alpha12 MEMBER neutral52Alpha12 CONSTANT)
    Q_PROPERTY(QColor neutral52Alpha14 MEMBER neutral52Alpha14 CONSTANT)
    Q_PROPERTY(QColor neutral52Alpha16 MEMBER neutral52Alpha16 CONSTANT)
    Q_PROPERTY(QColor neutral52Alpha18 MEMBER neutral52Alpha18 CONSTANT)
    Q_PROPERTY(QColor neutral55 MEMBER neutral55 CONSTANT)
    Q_PROPERTY(QColor neutral55b MEMBER neutral55b CONSTANT)
    Q_PROPERTY(QColor neutral58 MEMBER neutral58 CONSTANT)
    Q_PROPERTY(QColor neutral61 MEMBER neutral61 CONSTANT)
    Q_PROPERTY(QColor neutral61b MEMBER neutral61b CONSTANT)
    Q_PROPERTY(QColor neutral61c MEMBER neutral61c CONSTANT)
    Q_PROPERTY(QColor neutral62 MEMBER neutral62 CONSTANT)
    Q_PROPERTY(QColor neutral62b MEMBER neutral62b CONSTANT)
    Q_PROPERTY(QColor neutral62c MEMBER neutral62c CONSTANT)
    Q_PROPERTY(QColor neutral63 MEMBER neutral63 CONSTANT)
    Q_PROPERTY(QColor neutral63b MEMBER neutral63b CONSTANT)
    Q_PROPERTY(QColor neutral63c MEMBER neutral63c CONSTANT)
    Q_PROPERTY(QColor neutral64 MEMBER neutral64 CONSTANT)
    Q_PROPERTY(QColor neutral64b MEMBER neutral64b CONSTANT)
    Q_PROPERTY(QColor neutral64c MEMBER neutral64c CONSTANT)
    Q_PROPERTY(QColor neutral65 MEMBER neutral65 CONSTANT)
    Q_PROPERTY(QColor neutral65b MEMBER neutral65b CONSTANT)
    Q_PROPERTY(QColor neutral65c MEMBER neutral65c CONSTANT)
    Q_PROPERTY(QColor neutral66 MEMBER neutral66 CONSTANT)
    Q_PROPERTY(QColor neutral67 MEMBER neutral67 CONSTANT)
    Q_PROPERTY(QColor neutral68 MEMBER neutral68 CONSTANT)
    Q_PROPERTY(QColor neutral69 MEMBER neutral69 CONSTANT)
    Q_PROPERTY(QColor neutral69b MEMBER neutral69b CONSTANT)
    Q_PROPERTY(QColor neutral69c MEMBER neutral69c CONSTANT)
    Q_PROPERTY(QColor neutral70 MEMBER neutral70 CONSTANT)
    Q_PROPERTY(QColor neutral73 MEMBER neutral73 CONSTANT)
    Q_PROPERTY(QColor neutral74 MEMBER neutral74 CONSTANT)
    Q_PROPERTY(QColor neutral74b MEMBER neutral74b CONSTANT)
    Q_PROPERTY(QColor neutral77 MEMBER neutral77 CONSTANT)
    Q_PROPERTY(QColor neutral80 MEMBER neutral80 CONSTANT)
    Q_PROPERTY(QColor neutral80b MEMBER neutral80b CONSTANT)
    Q_PROPERTY(QColor neutral80c MEMBER neutral80c CONSTANT)
    Q_PROPERTY(QColor neutral80d MEMBER neutral80d CONSTANT)
    Q_PROPERTY(QColor neutral80e MEMBER neutral80e CONSTANT)
    Q_PROPERTY(QColor neutral81 MEMBER neutral81 CONSTANT)
    Q_PROPERTY(QColor neutral81Alpha40 MEMBER neutral81Alpha40 CONSTANT)
    Q_PROPERTY(QColor neutral81b MEMBER neutral81b CONSTANT)
    Q_PROPERTY(QColor neutral81c MEMBER neutral81c CONSTANT)
    Q_PROPERTY(QColor neutral83Alpha40 MEMBER neutral83Alpha40 CONSTANT)
    Q_PROPERTY(QColor neutral84 MEMBER neutral84 CONSTANT)
    Q_PROPERTY(QColor neutral85 MEMBER neutral85 CONSTANT)
    Q_PROPERTY(QColor neutral90 MEMBER neutral90 CONSTANT)
    Q_PROPERTY(QColor neutral91 MEMBER neutral91 CONSTANT)
    Q_PROPERTY(QColor neutral91b MEMBER neutral91b CONSTANT)
    Q_PROPERTY(QColor neutral91c MEMBER neutral91c CONSTANT)
    Q_PROPERTY(QColor neutral92 MEMBER neutral92 CONSTANT)
    Q_PROPERTY(QColor neutral92b MEMBER neutral92b CONSTANT)
    Q_PROPERTY(QColor neutral93 MEMBER neutral93 CONSTANT)
    Q_PROPERTY(QColor neutral94 MEMBER neutral94 CONSTANT)
    Q_PROPERTY(QColor neutral95 MEMBER neutral95 CONSTANT)
    Q_PROPERTY(QColor neutral95b MEMBER neutral95b CONSTANT)
    Q_PROPERTY(QColor neutral95c MEMBER neutral95c CONSTANT)
    Q_PROPERTY(QColor neutral95d MEMBER neutral95d CONSTANT)
    Q_PROPERTY(QColor neutral95e MEMBER neutral95e CONSTANT)
    Q_PROPERTY(QColor neutral95f MEMBER neutral95f CONSTANT)
    Q_PROPERTY(QColor neutral96 MEMBER neutral96 CONSTANT)
    Q_PROPERTY(QColor neutral96b MEMBER neutral96b CONSTANT)
    Q_PROPERTY(QColor neutral96c MEMBER neutral96c CONSTANT)
    Q_PROPERTY(QColor neutral96d MEMBER neutral96d CONSTANT)
    Q_PROPERTY(QColor neutral97 MEMBER neutral97 CONSTANT)
    Q_PROPERTY(QColor neutral100 MEMBER neutral100 CONSTANT)
    Q_PROPERTY(QColor orange53 MEMBER orange53 CONSTANT)
    Q_PROPERTY(QColor orange56 MEMBER orange56 CONSTANT)
    Q_PROPERTY(QColor orange60 MEMBER orange60 CONSTANT)
    Q_PROPERTY(QColor red59 MEMBER red59 CONSTANT)
    Q_PROPERTY(QColor red70 MEMBER red70 CONSTANT)
    Q_PROPERTY(QColor red71 MEMBER red71 CONSTANT)
    Q_PROPERTY(QColor red71b MEMBER red71b CONSTANT)
    Q_PROPERTY(QColor red71c MEMBER red71c CONSTANT)
    Q_PROPERTY(QColor shade0 MEMBER shade0 CONSTANT)
    Q_PROPERTY(QColor shade7 MEMBER shade7 CONSTANT)
    Q_PROPERTY(QColor shade9 MEMBER shade9 CONSTANT)
    Q_PROPERTY(QColor shade30 MEMBER shade30 CONSTANT)
    Q_PROPERTY(QColor shade40 MEMBER shade40 CONSTANT)
    Q_PROPERTY(QColor shade42 MEMBER shade42 CONSTANT)
    Q_PROPERTY(QColor shade48 MEMBER shade48 CONSTANT)
    Q_PROPERTY(QColor shade50 MEMBER shade50 CONSTANT)
    Q_PROPERTY(QColor shade50b MEMBER shade50b CONSTANT)
    Q_PROPERTY(QColor shade54 MEMBER shade54 CONSTANT)
    Q_PROPERTY(QColor shade55 MEMBER shade55 CONSTANT)
    Q_PROPERTY(QColor shade60 MEMBER shade60 CONSTANT)
    Q_PROPERTY(QColor shade60b MEMBER shade60b CONSTANT)
    Q_PROPERTY(QColor shade68 MEMBER shade68 CONSTANT)
    Q_PROPERTY(QColor shade69 MEMBER shade69 CONSTANT)
    Q_PROPERTY(QColor shade70 MEMBER shade70 CONSTANT)
    Q_PROPERTY(QColor shade70b MEMBER shade70b CONSTANT)
    Q_PROPERTY(QColor shade70c MEMBER shade70c CONSTANT)
    Q_PROPERTY(QColor shade78 MEMBER shade78 CONSTANT)
    Q_PROPERTY(QColor shade80 MEMBER shade80 CONSTANT)
    Q_PROPERTY(QColor shade94 MEMBER shade94 CONSTANT)
    Q_PROPERTY(QColor userBubble MEMBER userBubble CONSTANT)
    Q_PROPERTY(QColor veil3 MEMBER veil3 CONSTANT)
    Q_PROPERTY(QColor veil4 MEMBER veil4 CONSTANT)
    Q_PROPERTY(QColor veil5 MEMBER veil5 CONSTANT)
    Q_PROPERTY(QColor veil6 MEMBER veil6 CONSTANT)
    Q_PROPERTY(QColor veil6b MEMBER veil6b CONSTANT)
    Q_PROPERTY(QColor veil8 MEMBER veil8 CONSTANT)
    Q_PROPERTY(QColor veil8b MEMBER veil8b CONSTANT)
    Q_PROPERTY(QColor veil10 MEMBER veil10 CONSTANT)
    Q_PROPERTY(QColor veil10b MEMBER veil10b CONSTANT)
    Q_PROPERTY(QColor veil12 MEMBER veil12 CONSTANT)
    Q_PROPERTY(QColor veil12b MEMBER veil12b CONSTANT)
    Q_PROPERTY(QColor veil13 MEMBER veil13 CONSTANT)
    Q_PROPERTY(QColor veil14 MEMBER veil14 CONSTANT)
    Q_PROPERTY(QColor veil18 MEMBER veil18 CONSTANT)
    Q_PROPERTY(QColor veil20 MEMBER veil20 CONSTANT)
    Q_PROPERTY(QColor veil24 MEMBER veil24 CONSTANT)
    Q_PROPERTY(QColor veil25 MEMBER veil25 CONSTANT)
    Q_PROPERTY(QColor veil25b MEMBER veil25b CONSTANT)
    Q_PROPERTY(QColor veil35 MEMBER veil35 CONSTANT)
    Q_PROPERTY(QColor veil40 MEMBER veil40 CONSTANT)
    Q_PROPERTY(QColor veil54 MEMBER veil54 CONSTANT)
    Q_PROPERTY(QColor veil60 MEMBER veil60 CONSTANT)
    Q_PROPERTY(QColor veil70 MEMBER veil70 CONSTANT)
    Q_PROPERTY(QColor violet68 MEMBER violet68 CONSTANT)
    Q_PROPERTY(QColor violet70 MEMBER violet70 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha0 MEMBER violet70Alpha0 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha16 MEMBER violet70Alpha16 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha32 MEMBER violet70Alpha32 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha6 MEMBER violet70Alpha6 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha86 MEMBER violet70Alpha86 CONSTANT)
    Q_PROPERTY(QColor violet74 MEMBER violet74 CONSTANT)
    Q_PROPERTY(QColor violet74Alpha12 MEMBER violet74Alpha12 CONSTANT)
    Q_PROPERTY(QColor violet76 MEMBER violet76 CONSTANT)
    Q_PROPERTY(QColor violet76Alpha24 MEMBER violet76Alpha24 CONSTANT)
    Q_PROPERTY(QColor violet77 MEMBER violet77 CONSTANT)
    Q_PROPERTY(QColor violet79Alpha42 MEMBER violet79Alpha42 CONSTANT)
    Q_PROPERTY(QColor violet81 MEMBER violet81 CONSTANT)
    Q_PROPERTY(QColor violet81b MEMBER violet81b CONSTANT)
    Q_PROPERTY(QColor violet83 MEMBER violet83 CONSTANT)
    Q_PROPERTY(QColor violet87Alpha62 MEMBER violet87Alpha62 CONSTANT)
    Q_PROPERTY(QColor violet88 MEMBER violet88 CONSTANT)
    Q_PROPERTY(QColor violet91 MEMBER violet91 CONSTANT)
public:
    QColor blue31;
    QColor blue35;
    QColor blue54;
    QColor blue65;
    QColor blue74;
    QColor blue74b;
    QColor blue77;
    QColor blue80;
    QColor blue81;
    QColor codePanel;
    QColor codePanelRaised;
    QColor codePanelText;
    QColor green49;
    QColor neutral0;
    QColor neutral5;
    QColor neutral6;
    QColor neutral6b;
    QColor neutral7Alpha0;
    QColor neutral7Alpha85;
    QColor neutral8;
    QColor neutral8Alpha90;
    QColor neutral8b;
    QColor neutral8c;
    QColor neutral8d;
    QColor neutral9;
    QColor neutral9b;
    QColor neutral9c;
    QColor neutral10;
    QColor neutral10Alpha72;
    QColor neutral10Alpha94;
    QColor neutral10b;
    QColor neutral11;
    QColor neutral11b;
    QColor neutral11c;
    QColor neutral11d;
    QColor neutral11e;
    QColor neutral12;
    QColor neutral12Alpha80;
    QColor neutral12b;
    QColor neutral12c;
    QColor neutral12d;
    QColor neutral12e;
    QColor neutral12f;
    QColor neutral12g;
    QColor neutral12h;
    QColor neutral13;
    QColor neutral14;
    QColor neutral14Alpha98;
    QColor neutral14c;
    QColor neutral14d;
    QColor neutral15;
    QColor neutral15b;
    QColor neutral15c;
    QColor neutral15d;
    QColor neutral16;
    QColor neutral16b;
    QColor neutral16c;
    QColor neutral16e;
    QColor neutral16f;
    QColor neutral16g;
    QColor neutral17;
    QColor neutral18;
    QColor neutral18b;
    QColor neutral18c;
    QColor neutral18d;
    QColor neutral19;
    QColor neutral19b;
    QColor neutral19c;
    QColor neutral19d;
    QColor neutral20;
    QColor neutral20b;
    QColor neutral21;
    QColor neutral21b;
    QColor neutral21c;
    QColor neutral22;
    QColor neutral22b;
    QColor neutral23;
    QColor neutral23b;
    QColor neutral24;
    QColor neutral24Alpha13;
    QColor neutral25;
    QColor neutral25b;
    QColor neutral35;
    QColor neutral37;
    QColor neutral41;
    QColor neutral44;
    QColor neutral46;
    QColor neutral46b;
    QColor neutral47;
    QColor neutral48;
    QColor neutral50Alpha35;
    QColor neutral51;
    QColor neutral52Alpha10;
    QColor neutral52Alpha12;
    QColor neutral52Alpha14;
    QColor neutral52Alpha16;
    QColor neutral52Alpha18;
    QColor neutral55;
    QColor neutral55b;
    QColor neutral58;
    QColor neutral61;
    QColor neutral61b;
    QColor neutral61c;
    QColor neutral62;
    QColor neutral62b;
    QColor neutral62c;
    QColor neutral63;
    QColor neutral63b;
    QColor neutral63c;
    QColor neutral64;
    QColor neutral64b;
    QColor neutral64c;
    QColor neutral65;
    QColor neutral65b;
    QColor neutral65c;
    QColor neutral66;
    QColor neutral67;
    QColor neutral68;
    QColor neutral69;
    QColor neutral69b;
    QColor neutral69c;
    QColor neutral70;
    QColor neutral73;
    QColor neutral74;
    QColor neutral74b;
    QColor neutral77;
    QColor neutral80;
    QColor neutral80b;
    QColor neutral80c;
    QColor neutral80d;
    QColor neutral80e;
    QColor neutral81;
    QColor neutral81Alpha40;
    QColor neutral81b;
    QColor neutral81c;
    QColor neutral83Alpha40;
    QColor neutral84;
    QColor neutral85;
    QColor neutral90;
    QColor neutral91;
    QColor neutral91b;
    QColor neutral91c;
    QColor neutral92;
    QColor neutral92b;
    QColor neutral93;
    QColor neutral94;
    QColor neutral95;
    QColor neutral95b;
    QColor neutral95c;
    QColor neutral95d;
    QColor neutral95e;
    QColor neutral95f;
    QColor neutral96;
    QColor neutral96b;
    QColor neutral96c;
    QColor neutral96d;
    QColor neutral97;
    QColor neutral100;
    QColor orange53;
    QColor orange56;
    QColor orange60;
    QColor red59;
    QColor red70;
    QColor red71;
    QColor red71b;
    QColor red71c;
    QColor shade0;
    QColor shade7;
    QColor shade9;
    QColor shade30;
    QColor shade40;
    QColor shade42;
    QColor shade48;
    QColor shade50;
    QColor shade50b;
    QColor shade54;
    QColor shade55;
    QColor shade60;
    QColor shade60b;
    QColor shade68;
    QColor shade69;
    QColor shade70;
    QColor shade70b;
    QColor shade70c;
    QColor shade78;
    QColor shade80;
    QColor shade94;
    QColor userBubble;
    QColor veil3;
    QColor veil4;
    QColor veil5;
    QColor veil6;
    QColor veil6b;
    QColor veil8;
    QColor veil8b;
    QColor veil10;
    QColor veil10b;
    QColor veil12;
    QColor veil12b;
    QColor veil13;
    QColor veil14;
    QColor veil18;
    QColor veil20;
    QColor veil24;
    QColor veil25;
    QColor veil25b;
    QColor veil35;
    QColor veil40;
    QColor veil54;
    QColor veil60;
    QColor veil70;
    QColor violet68;
    QColor violet70;
    QColor violet70Alpha0;
    QColor violet70Alpha16;
    QColor violet70Alpha32;
    QColor violet70Alpha6;
    QColor violet70Alpha86;
    QColor violet74;
    QColor violet74Alpha12;
    QColor violet76;
    QColor violet76Alpha24;
    QColor violet77;
    QColor violet79Alpha42;
    QColor violet81;
    QColor violet81b;
    QColor violet83;
    QColor violet87Alpha62;
    QColor violet88;
    QColor violet91;
    bool operator==(const ColorTokens &) const = default;

    // The tokens of the dark or the light theme, built once.
    static const ColorTokens &of(bool dark);
};

} // namespace osvara::core
