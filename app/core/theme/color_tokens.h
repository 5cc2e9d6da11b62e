/*
 * Gives the views one struct of named colours and hands it out in a dark and a light form. A view
 * reads the same name in both themes, and the flag passed to ColorTokens::of decides which value
 * it sees. The fields hold no colours of their own: the values come from the table in
 * color_tokens.cpp, which pairs a member with its two colours. A new token therefore takes three
 * steps that belong together: a property, a field of the same name and a table row.
 */
#pragma once
// ColorTokens: the views' colours beyond the palette, one name with a dark and a light value each.
// Names give the family and the lightness in percent of the dark value (veil: white over a
// surface, shade: black over it, AlphaN: N percent opaque); the light value turns the lightness
// over so that every pair of colours keeps its contrast.
#include <QColor>
#include <QObject>

namespace osvara::core {

// No field has an initialiser, so a ColorTokens made directly holds invalid QColors. The build
// function in color_tokens.cpp starts from such an object and assigns the members its table names;
// views should take their set from of instead of creating one.
struct ColorTokens {
    // The gadget gives QML access by name while the struct stays a plain value that can be copied
    // and compared. When a field is renamed, its property must follow or the generated code will
    // not compile, and QML that uses the name must follow too, since it is looked up at run time.
    Q_GADGET
    Q_PROPERTY(QColor blue29 MEMBER blue29 CONSTANT)
    Q_PROPERTY(QColor blue31 MEMBER blue31 CONSTANT)
    Q_PROPERTY(QColor blue35 MEMBER blue35 CONSTANT)
    Q_PROPERTY(QColor blue53 MEMBER blue53 CONSTANT)
    Q_PROPERTY(QColor blue54 MEMBER blue54 CONSTANT)
    Q_PROPERTY(QColor blue55 MEMBER blue55 CONSTANT)
    Q_PROPERTY(QColor blue57 MEMBER blue57 CONSTANT)
    Q_PROPERTY(QColor blue65 MEMBER blue65 CONSTANT)
    Q_PROPERTY(QColor blue71 MEMBER blue71 CONSTANT)
    Q_PROPERTY(QColor blue74 MEMBER blue74 CONSTANT)
    Q_PROPERTY(QColor blue74b MEMBER blue74b CONSTANT)
    Q_PROPERTY(QColor blue77 MEMBER blue77 CONSTANT)
    Q_PROPERTY(QColor blue77b MEMBER blue77b CONSTANT)
    Q_PROPERTY(QColor blue80 MEMBER blue80 CONSTANT)
    Q_PROPERTY(QColor blue81 MEMBER blue81 CONSTANT)
    Q_PROPERTY(QColor blue85 MEMBER blue85 CONSTANT)
    Q_PROPERTY(QColor codePanel MEMBER codePanel CONSTANT)
    Q_PROPERTY(QColor codePanelRaised MEMBER codePanelRaised CONSTANT)
    Q_PROPERTY(QColor codePanelText MEMBER codePanelText CONSTANT)
    Q_PROPERTY(QColor green40 MEMBER green40 CONSTANT)
    Q_PROPERTY(QColor green49 MEMBER green49 CONSTANT)
    Q_PROPERTY(QColor green54 MEMBER green54 CONSTANT)
    Q_PROPERTY(QColor neutral0 MEMBER neutral0 CONSTANT)
    Q_PROPERTY(QColor neutral5 MEMBER neutral5 CONSTANT)
    Q_PROPERTY(QColor neutral5b MEMBER neutral5b CONSTANT)
    Q_PROPERTY(QColor neutral6 MEMBER neutral6 CONSTANT)
    Q_PROPERTY(QColor neutral6b MEMBER neutral6b CONSTANT)
    Q_PROPERTY(QColor neutral7 MEMBER neutral7 CONSTANT)
    Q_PROPERTY(QColor neutral7Alpha0 MEMBER neutral7Alpha0 CONSTANT)
    Q_PROPERTY(QColor neutral7Alpha82 MEMBER neutral7Alpha82 CONSTANT)
    Q_PROPERTY(QColor neutral7Alpha85 MEMBER neutral7Alpha85 CONSTANT)
    Q_PROPERTY(QColor neutral8 MEMBER neutral8 CONSTANT)
    Q_PROPERTY(QColor neutral8Alpha90 MEMBER neutral8Alpha90 CONSTANT)
    Q_PROPERTY(QColor neutral8b MEMBER neutral8b CONSTANT)
    Q_PROPERTY(QColor neutral8c MEMBER neutral8c CONSTANT)
    Q_PROPERTY(QColor neutral8d MEMBER neutral8d CONSTANT)
    Q_PROPERTY(QColor neutral8e MEMBER neutral8e CONSTANT)
    Q_PROPERTY(QColor neutral8f MEMBER neutral8f CONSTANT)
    Q_PROPERTY(QColor neutral9 MEMBER neutral9 CONSTANT)
    Q_PROPERTY(QColor neutral9b MEMBER neutral9b CONSTANT)
    Q_PROPERTY(QColor neutral9c MEMBER neutral9c CONSTANT)
    Q_PROPERTY(QColor neutral9d MEMBER neutral9d CONSTANT)
    Q_PROPERTY(QColor neutral10 MEMBER neutral10 CONSTANT)
    Q_PROPERTY(QColor neutral10Alpha72 MEMBER neutral10Alpha72 CONSTANT)
    Q_PROPERTY(QColor neutral10Alpha94 MEMBER neutral10Alpha94 CONSTANT)
    Q_PROPERTY(QColor neutral10b MEMBER neutral10b CONSTANT)
    Q_PROPERTY(QColor neutral10c MEMBER neutral10c CONSTANT)
    Q_PROPERTY(QColor neutral10d MEMBER neutral10d CONSTANT)
    Q_PROPERTY(QColor neutral10e MEMBER neutral10e CONSTANT)
    Q_PROPERTY(QColor neutral11 MEMBER neutral11 CONSTANT)
    Q_PROPERTY(QColor neutral11b MEMBER neutral11b CONSTANT)
    Q_PROPERTY(QColor neutral11c MEMBER neutral11c CONSTANT)
    Q_PROPERTY(QColor neutral11d MEMBER neutral11d CONSTANT)
    Q_PROPERTY(QColor neutral11e MEMBER neutral11e CONSTANT)
    Q_PROPERTY(QColor neutral11f MEMBER neutral11f CONSTANT)
    Q_PROPERTY(QColor neutral12 MEMBER neutral12 CONSTANT)
    Q_PROPERTY(QColor neutral12Alpha80 MEMBER neutral12Alpha80 CONSTANT)
    Q_PROPERTY(QColor neutral12Alpha86 MEMBER neutral12Alpha86 CONSTANT)
    Q_PROPERTY(QColor neutral12b MEMBER neutral12b CONSTANT)
    Q_PROPERTY(QColor neutral12c MEMBER neutral12c CONSTANT)
    Q_PROPERTY(QColor neutral12d MEMBER neutral12d CONSTANT)
    Q_PROPERTY(QColor neutral12e MEMBER neutral12e CONSTANT)
    Q_PROPERTY(QColor neutral12f MEMBER neutral12f CONSTANT)
    Q_PROPERTY(QColor neutral12g MEMBER neutral12g CONSTANT)
    Q_PROPERTY(QColor neutral12h MEMBER neutral12h CONSTANT)
    Q_PROPERTY(QColor neutral12i MEMBER neutral12i CONSTANT)
    Q_PROPERTY(QColor neutral12j MEMBER neutral12j CONSTANT)
    Q_PROPERTY(QColor neutral13 MEMBER neutral13 CONSTANT)
    Q_PROPERTY(QColor neutral13Alpha0 MEMBER neutral13Alpha0 CONSTANT)
    Q_PROPERTY(QColor neutral13b MEMBER neutral13b CONSTANT)
    Q_PROPERTY(QColor neutral13c MEMBER neutral13c CONSTANT)
    Q_PROPERTY(QColor neutral14 MEMBER neutral14 CONSTANT)
    Q_PROPERTY(QColor neutral14Alpha98 MEMBER neutral14Alpha98 CONSTANT)
    Q_PROPERTY(QColor neutral14c MEMBER neutral14c CONSTANT)
    Q_PROPERTY(QColor neutral14d MEMBER neutral14d CONSTANT)
    Q_PROPERTY(QColor neutral14e MEMBER neutral14e CONSTANT)
    Q_PROPERTY(QColor neutral14f MEMBER neutral14f CONSTANT)
    Q_PROPERTY(QColor neutral14g MEMBER neutral14g CONSTANT)
    Q_PROPERTY(QColor neutral15 MEMBER neutral15 CONSTANT)
    Q_PROPERTY(QColor neutral15b MEMBER neutral15b CONSTANT)
    Q_PROPERTY(QColor neutral15c MEMBER neutral15c CONSTANT)
    Q_PROPERTY(QColor neutral15d MEMBER neutral15d CONSTANT)
    Q_PROPERTY(QColor neutral15e MEMBER neutral15e CONSTANT)
    Q_PROPERTY(QColor neutral15f MEMBER neutral15f CONSTANT)
    Q_PROPERTY(QColor neutral16 MEMBER neutral16 CONSTANT)
    Q_PROPERTY(QColor neutral16b MEMBER neutral16b CONSTANT)
    Q_PROPERTY(QColor neutral16c MEMBER neutral16c CONSTANT)
    Q_PROPERTY(QColor neutral16e MEMBER neutral16e CONSTANT)
    Q_PROPERTY(QColor neutral16f MEMBER neutral16f CONSTANT)
    Q_PROPERTY(QColor neutral16g MEMBER neutral16g CONSTANT)
    Q_PROPERTY(QColor neutral16h MEMBER neutral16h CONSTANT)
    Q_PROPERTY(QColor neutral16i MEMBER neutral16i CONSTANT)
    Q_PROPERTY(QColor neutral16j MEMBER neutral16j CONSTANT)
    Q_PROPERTY(QColor neutral17 MEMBER neutral17 CONSTANT)
    Q_PROPERTY(QColor neutral17b MEMBER neutral17b CONSTANT)
    Q_PROPERTY(QColor neutral17c MEMBER neutral17c CONSTANT)
    Q_PROPERTY(QColor neutral18 MEMBER neutral18 CONSTANT)
    Q_PROPERTY(QColor neutral18b MEMBER neutral18b CONSTANT)
    Q_PROPERTY(QColor neutral18c MEMBER neutral18c CONSTANT)
    Q_PROPERTY(QColor neutral18d MEMBER neutral18d CONSTANT)
    Q_PROPERTY(QColor neutral18e MEMBER neutral18e CONSTANT)
    Q_PROPERTY(QColor neutral18f MEMBER neutral18f CONSTANT)
    Q_PROPERTY(QColor neutral19 MEMBER neutral19 CONSTANT)
    Q_PROPERTY(QColor neutral19b MEMBER neutral19b CONSTANT)
    Q_PROPERTY(QColor neutral19c MEMBER neutral19c CONSTANT)
    Q_PROPERTY(QColor neutral19d MEMBER neutral19d CONSTANT)
    Q_PROPERTY(QColor neutral19e MEMBER neutral19e CONSTANT)
    Q_PROPERTY(QColor neutral19f MEMBER neutral19f CONSTANT)
    Q_PROPERTY(QColor neutral19g MEMBER neutral19g CONSTANT)
    Q_PROPERTY(QColor neutral19h MEMBER neutral19h CONSTANT)
    Q_PROPERTY(QColor neutral20 MEMBER neutral20 CONSTANT)
    Q_PROPERTY(QColor neutral20b MEMBER neutral20b CONSTANT)
    Q_PROPERTY(QColor neutral20c MEMBER neutral20c CONSTANT)
    Q_PROPERTY(QColor neutral20d MEMBER neutral20d CONSTANT)
    Q_PROPERTY(QColor neutral20e MEMBER neutral20e CONSTANT)
    Q_PROPERTY(QColor neutral20f MEMBER neutral20f CONSTANT)
    Q_PROPERTY(QColor neutral20g MEMBER neutral20g CONSTANT)
    Q_PROPERTY(QColor neutral20gAlpha15 MEMBER neutral20gAlpha15 CONSTANT)
    Q_PROPERTY(QColor neutral21 MEMBER neutral21 CONSTANT)
    Q_PROPERTY(QColor neutral21b MEMBER neutral21b CONSTANT)
    Q_PROPERTY(QColor neutral21c MEMBER neutral21c CONSTANT)
    Q_PROPERTY(QColor neutral21d MEMBER neutral21d CONSTANT)
    Q_PROPERTY(QColor neutral21e MEMBER neutral21e CONSTANT)
    Q_PROPERTY(QColor neutral21f MEMBER neutral21f CONSTANT)
    Q_PROPERTY(QColor neutral22 MEMBER neutral22 CONSTANT)
    Q_PROPERTY(QColor neutral22b MEMBER neutral22b CONSTANT)
    Q_PROPERTY(QColor neutral22c MEMBER neutral22c CONSTANT)
    Q_PROPERTY(QColor neutral22d MEMBER neutral22d CONSTANT)
    Q_PROPERTY(QColor neutral23 MEMBER neutral23 CONSTANT)
    Q_PROPERTY(QColor neutral23b MEMBER neutral23b CONSTANT)
    Q_PROPERTY(QColor neutral23c MEMBER neutral23c CONSTANT)
    Q_PROPERTY(QColor neutral24 MEMBER neutral24 CONSTANT)
    Q_PROPERTY(QColor neutral24Alpha13 MEMBER neutral24Alpha13 CONSTANT)
    Q_PROPERTY(QColor neutral25 MEMBER neutral25 CONSTANT)
    Q_PROPERTY(QColor neutral25b MEMBER neutral25b CONSTANT)
    Q_PROPERTY(QColor neutral25c MEMBER neutral25c CONSTANT)
    Q_PROPERTY(QColor neutral25d MEMBER neutral25d CONSTANT)
    Q_PROPERTY(QColor neutral25e MEMBER neutral25e CONSTANT)
    Q_PROPERTY(QColor neutral26 MEMBER neutral26 CONSTANT)
    Q_PROPERTY(QColor neutral26b MEMBER neutral26b CONSTANT)
    Q_PROPERTY(QColor neutral26c MEMBER neutral26c CONSTANT)
    Q_PROPERTY(QColor neutral27 MEMBER neutral27 CONSTANT)
    Q_PROPERTY(QColor neutral28 MEMBER neutral28 CONSTANT)
    Q_PROPERTY(QColor neutral29 MEMBER neutral29 CONSTANT)
    Q_PROPERTY(QColor neutral29b MEMBER neutral29b CONSTANT)
    Q_PROPERTY(QColor neutral32 MEMBER neutral32 CONSTANT)
    Q_PROPERTY(QColor neutral33 MEMBER neutral33 CONSTANT)
    Q_PROPERTY(QColor neutral33b MEMBER neutral33b CONSTANT)
    Q_PROPERTY(QColor neutral33c MEMBER neutral33c CONSTANT)
    Q_PROPERTY(QColor neutral34 MEMBER neutral34 CONSTANT)
    Q_PROPERTY(QColor neutral35 MEMBER neutral35 CONSTANT)
    Q_PROPERTY(QColor neutral37 MEMBER neutral37 CONSTANT)
    Q_PROPERTY(QColor neutral37b MEMBER neutral37b CONSTANT)
    Q_PROPERTY(QColor neutral37c MEMBER neutral37c CONSTANT)
    Q_PROPERTY(QColor neutral41 MEMBER neutral41 CONSTANT)
    Q_PROPERTY(QColor neutral43 MEMBER neutral43 CONSTANT)
    Q_PROPERTY(QColor neutral44 MEMBER neutral44 CONSTANT)
    Q_PROPERTY(QColor neutral45 MEMBER neutral45 CONSTANT)
    Q_PROPERTY(QColor neutral46 MEMBER neutral46 CONSTANT)
    Q_PROPERTY(QColor neutral46b MEMBER neutral46b CONSTANT)
    Q_PROPERTY(QColor neutral47 MEMBER neutral47 CONSTANT)
    Q_PROPERTY(QColor neutral47b MEMBER neutral47b CONSTANT)
    Q_PROPERTY(QColor neutral48 MEMBER neutral48 CONSTANT)
    Q_PROPERTY(QColor neutral49 MEMBER neutral49 CONSTANT)
    Q_PROPERTY(QColor neutral50Alpha35 MEMBER neutral50Alpha35 CONSTANT)
    Q_PROPERTY(QColor neutral51 MEMBER neutral51 CONSTANT)
    Q_PROPERTY(QColor neutral52Alpha10 MEMBER neutral52Alpha10 CONSTANT)
    Q_PROPERTY(QColor neutral52Alpha12 MEMBER neutral52Alpha12 CONSTANT)
    Q_PROPERTY(QColor neutral52Alpha14 MEMBER neutral52Alpha14 CONSTANT)
    Q_PROPERTY(QColor neutral52Alpha16 MEMBER neutral52Alpha16 CONSTANT)
    Q_PROPERTY(QColor neutral52Alpha18 MEMBER neutral52Alpha18 CONSTANT)
    Q_PROPERTY(QColor neutral53 MEMBER neutral53 CONSTANT)
    Q_PROPERTY(QColor neutral55 MEMBER neutral55 CONSTANT)
    Q_PROPERTY(QColor neutral55b MEMBER neutral55b CONSTANT)
    Q_PROPERTY(QColor neutral56 MEMBER neutral56 CONSTANT)
    Q_PROPERTY(QColor neutral57 MEMBER neutral57 CONSTANT)
    Q_PROPERTY(QColor neutral57b MEMBER neutral57b CONSTANT)
    Q_PROPERTY(QColor neutral58 MEMBER neutral58 CONSTANT)
    Q_PROPERTY(QColor neutral58b MEMBER neutral58b CONSTANT)
    Q_PROPERTY(QColor neutral58c MEMBER neutral58c CONSTANT)
    Q_PROPERTY(QColor neutral61 MEMBER neutral61 CONSTANT)
    Q_PROPERTY(QColor neutral61b MEMBER neutral61b CONSTANT)
    Q_PROPERTY(QColor neutral61c MEMBER neutral61c CONSTANT)
    Q_PROPERTY(QColor neutral62 MEMBER neutral62 CONSTANT)
    Q_PROPERTY(QColor neutral62b MEMBER neutral62b CONSTANT)
    Q_PROPERTY(QColor neutral62c MEMBER neutral62c CONSTANT)
    Q_PROPERTY(QColor neutral62d MEMBER neutral62d CONSTANT)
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
    Q_PROPERTY(QColor neutral66b MEMBER neutral66b CONSTANT)
    Q_PROPERTY(QColor neutral67 MEMBER neutral67 CONSTANT)
    Q_PROPERTY(QColor neutral67b MEMBER neutral67b CONSTANT)
    Q_PROPERTY(QColor neutral68 MEMBER neutral68 CONSTANT)
    Q_PROPERTY(QColor neutral68b MEMBER neutral68b CONSTANT)
    Q_PROPERTY(QColor neutral69 MEMBER neutral69 CONSTANT)
    Q_PROPERTY(QColor neutral69b MEMBER neutral69b CONSTANT)
    Q_PROPERTY(QColor neutral69c MEMBER neutral69c CONSTANT)
    Q_PROPERTY(QColor neutral69d MEMBER neutral69d CONSTANT)
    Q_PROPERTY(QColor neutral70 MEMBER neutral70 CONSTANT)
    Q_PROPERTY(QColor neutral71 MEMBER neutral71 CONSTANT)
    Q_PROPERTY(QColor neutral73 MEMBER neutral73 CONSTANT)
    Q_PROPERTY(QColor neutral74 MEMBER neutral74 CONSTANT)
    Q_PROPERTY(QColor neutral74b MEMBER neutral74b CONSTANT)
    Q_PROPERTY(QColor neutral74c MEMBER neutral74c CONSTANT)
    Q_PROPERTY(QColor neutral74d MEMBER neutral74d CONSTANT)
    Q_PROPERTY(QColor neutral75 MEMBER neutral75 CONSTANT)
    Q_PROPERTY(QColor neutral75b MEMBER neutral75b CONSTANT)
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
    Q_PROPERTY(QColor neutral81d MEMBER neutral81d CONSTANT)
    Q_PROPERTY(QColor neutral83Alpha40 MEMBER neutral83Alpha40 CONSTANT)
    Q_PROPERTY(QColor neutral84 MEMBER neutral84 CONSTANT)
    Q_PROPERTY(QColor neutral85 MEMBER neutral85 CONSTANT)
    Q_PROPERTY(QColor neutral85b MEMBER neutral85b CONSTANT)
    Q_PROPERTY(QColor neutral88 MEMBER neutral88 CONSTANT)
    Q_PROPERTY(QColor neutral90 MEMBER neutral90 CONSTANT)
    Q_PROPERTY(QColor neutral91 MEMBER neutral91 CONSTANT)
    Q_PROPERTY(QColor neutral91b MEMBER neutral91b CONSTANT)
    Q_PROPERTY(QColor neutral91c MEMBER neutral91c CONSTANT)
    Q_PROPERTY(QColor neutral92 MEMBER neutral92 CONSTANT)
    Q_PROPERTY(QColor neutral92b MEMBER neutral92b CONSTANT)
    Q_PROPERTY(QColor neutral92c MEMBER neutral92c CONSTANT)
    Q_PROPERTY(QColor neutral93 MEMBER neutral93 CONSTANT)
    Q_PROPERTY(QColor neutral94 MEMBER neutral94 CONSTANT)
    Q_PROPERTY(QColor neutral94b MEMBER neutral94b CONSTANT)
    Q_PROPERTY(QColor neutral95 MEMBER neutral95 CONSTANT)
    Q_PROPERTY(QColor neutral95b MEMBER neutral95b CONSTANT)
    Q_PROPERTY(QColor neutral95c MEMBER neutral95c CONSTANT)
    Q_PROPERTY(QColor neutral95d MEMBER neutral95d CONSTANT)
    Q_PROPERTY(QColor neutral95e MEMBER neutral95e CONSTANT)
    Q_PROPERTY(QColor neutral95f MEMBER neutral95f CONSTANT)
    Q_PROPERTY(QColor neutral95g MEMBER neutral95g CONSTANT)
    Q_PROPERTY(QColor neutral95h MEMBER neutral95h CONSTANT)
    Q_PROPERTY(QColor neutral96 MEMBER neutral96 CONSTANT)
    Q_PROPERTY(QColor neutral96b MEMBER neutral96b CONSTANT)
    Q_PROPERTY(QColor neutral96c MEMBER neutral96c CONSTANT)
    Q_PROPERTY(QColor neutral96d MEMBER neutral96d CONSTANT)
    Q_PROPERTY(QColor neutral96e MEMBER neutral96e CONSTANT)
    Q_PROPERTY(QColor neutral97 MEMBER neutral97 CONSTANT)
    Q_PROPERTY(QColor neutral97b MEMBER neutral97b CONSTANT)
    Q_PROPERTY(QColor neutral100 MEMBER neutral100 CONSTANT)
    Q_PROPERTY(QColor onFill MEMBER onFill CONSTANT)
    Q_PROPERTY(QColor orange53 MEMBER orange53 CONSTANT)
    Q_PROPERTY(QColor orange56 MEMBER orange56 CONSTANT)
    Q_PROPERTY(QColor orange60 MEMBER orange60 CONSTANT)
    Q_PROPERTY(QColor red51 MEMBER red51 CONSTANT)
    Q_PROPERTY(QColor red59 MEMBER red59 CONSTANT)
    Q_PROPERTY(QColor red59Alpha16 MEMBER red59Alpha16 CONSTANT)
    Q_PROPERTY(QColor red68 MEMBER red68 CONSTANT)
    Q_PROPERTY(QColor red70 MEMBER red70 CONSTANT)
    Q_PROPERTY(QColor red71 MEMBER red71 CONSTANT)
    Q_PROPERTY(QColor red71b MEMBER red71b CONSTANT)
    Q_PROPERTY(QColor red71c MEMBER red71c CONSTANT)
    Q_PROPERTY(QColor red75 MEMBER red75 CONSTANT)
    Q_PROPERTY(QColor red75b MEMBER red75b CONSTANT)
    Q_PROPERTY(QColor red83 MEMBER red83 CONSTANT)
    Q_PROPERTY(QColor shade0 MEMBER shade0 CONSTANT)
    Q_PROPERTY(QColor shade7 MEMBER shade7 CONSTANT)
    Q_PROPERTY(QColor shade9 MEMBER shade9 CONSTANT)
    Q_PROPERTY(QColor shade20 MEMBER shade20 CONSTANT)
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
    Q_PROPERTY(QColor shade72 MEMBER shade72 CONSTANT)
    Q_PROPERTY(QColor shade78 MEMBER shade78 CONSTANT)
    Q_PROPERTY(QColor shade80 MEMBER shade80 CONSTANT)
    Q_PROPERTY(QColor shade85 MEMBER shade85 CONSTANT)
    Q_PROPERTY(QColor shade90 MEMBER shade90 CONSTANT)
    Q_PROPERTY(QColor shade94 MEMBER shade94 CONSTANT)
    Q_PROPERTY(QColor userBubble MEMBER userBubble CONSTANT)
    Q_PROPERTY(QColor veil3 MEMBER veil3 CONSTANT)
    Q_PROPERTY(QColor veil4 MEMBER veil4 CONSTANT)
    Q_PROPERTY(QColor veil5 MEMBER veil5 CONSTANT)
    Q_PROPERTY(QColor veil6 MEMBER veil6 CONSTANT)
    Q_PROPERTY(QColor veil6b MEMBER veil6b CONSTANT)
    Q_PROPERTY(QColor veil8 MEMBER veil8 CONSTANT)
    Q_PROPERTY(QColor veil8b MEMBER veil8b CONSTANT)
    Q_PROPERTY(QColor veil8c MEMBER veil8c CONSTANT)
    Q_PROPERTY(QColor veil10 MEMBER veil10 CONSTANT)
    Q_PROPERTY(QColor veil10b MEMBER veil10b CONSTANT)
    Q_PROPERTY(QColor veil10c MEMBER veil10c CONSTANT)
    Q_PROPERTY(QColor veil12 MEMBER veil12 CONSTANT)
    Q_PROPERTY(QColor veil12b MEMBER veil12b CONSTANT)
    Q_PROPERTY(QColor veil13 MEMBER veil13 CONSTANT)
    Q_PROPERTY(QColor veil14 MEMBER veil14 CONSTANT)
    Q_PROPERTY(QColor veil18 MEMBER veil18 CONSTANT)
    Q_PROPERTY(QColor veil20 MEMBER veil20 CONSTANT)
    Q_PROPERTY(QColor veil20b MEMBER veil20b CONSTANT)
    Q_PROPERTY(QColor veil24 MEMBER veil24 CONSTANT)
    Q_PROPERTY(QColor veil25 MEMBER veil25 CONSTANT)
    Q_PROPERTY(QColor veil25b MEMBER veil25b CONSTANT)
    Q_PROPERTY(QColor veil35 MEMBER veil35 CONSTANT)
    Q_PROPERTY(QColor veil40 MEMBER veil40 CONSTANT)
    Q_PROPERTY(QColor veil54 MEMBER veil54 CONSTANT)
    Q_PROPERTY(QColor veil60 MEMBER veil60 CONSTANT)
    Q_PROPERTY(QColor veil70 MEMBER veil70 CONSTANT)
    Q_PROPERTY(QColor veil70b MEMBER veil70b CONSTANT)
    Q_PROPERTY(QColor veil80 MEMBER veil80 CONSTANT)
    Q_PROPERTY(QColor veil90 MEMBER veil90 CONSTANT)
    Q_PROPERTY(QColor violet36Alpha20 MEMBER violet36Alpha20 CONSTANT)
    Q_PROPERTY(QColor violet38 MEMBER violet38 CONSTANT)
    Q_PROPERTY(QColor violet44 MEMBER violet44 CONSTANT)
    Q_PROPERTY(QColor violet45 MEMBER violet45 CONSTANT)
    Q_PROPERTY(QColor violet47 MEMBER violet47 CONSTANT)
    Q_PROPERTY(QColor violet53 MEMBER violet53 CONSTANT)
    Q_PROPERTY(QColor violet55 MEMBER violet55 CONSTANT)
    Q_PROPERTY(QColor violet57 MEMBER violet57 CONSTANT)
    Q_PROPERTY(QColor violet63 MEMBER violet63 CONSTANT)
    Q_PROPERTY(QColor violet63Alpha30 MEMBER violet63Alpha30 CONSTANT)
    Q_PROPERTY(QColor violet64 MEMBER violet64 CONSTANT)
    Q_PROPERTY(QColor violet64b MEMBER violet64b CONSTANT)
    Q_PROPERTY(QColor violet65 MEMBER violet65 CONSTANT)
    Q_PROPERTY(QColor violet66 MEMBER violet66 CONSTANT)
    Q_PROPERTY(QColor violet66b MEMBER violet66b CONSTANT)
    Q_PROPERTY(QColor violet66c MEMBER violet66c CONSTANT)
    Q_PROPERTY(QColor violet68 MEMBER violet68 CONSTANT)
    Q_PROPERTY(QColor violet70 MEMBER violet70 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha0 MEMBER violet70Alpha0 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha0b MEMBER violet70Alpha0b CONSTANT)
    Q_PROPERTY(QColor violet70Alpha13 MEMBER violet70Alpha13 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha16 MEMBER violet70Alpha16 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha32 MEMBER violet70Alpha32 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha33 MEMBER violet70Alpha33 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha6 MEMBER violet70Alpha6 CONSTANT)
    Q_PROPERTY(QColor violet70Alpha86 MEMBER violet70Alpha86 CONSTANT)
    Q_PROPERTY(QColor violet71 MEMBER violet71 CONSTANT)
    Q_PROPERTY(QColor violet74 MEMBER violet74 CONSTANT)
    Q_PROPERTY(QColor violet74Alpha12 MEMBER violet74Alpha12 CONSTANT)
    Q_PROPERTY(QColor violet74b MEMBER violet74b CONSTANT)
    Q_PROPERTY(QColor violet75 MEMBER violet75 CONSTANT)
    Q_PROPERTY(QColor violet76 MEMBER violet76 CONSTANT)
    Q_PROPERTY(QColor violet76Alpha24 MEMBER violet76Alpha24 CONSTANT)
    Q_PROPERTY(QColor violet77 MEMBER violet77 CONSTANT)
    Q_PROPERTY(QColor violet77Alpha0 MEMBER violet77Alpha0 CONSTANT)
    Q_PROPERTY(QColor violet77b MEMBER violet77b CONSTANT)
    Q_PROPERTY(QColor violet77c MEMBER violet77c CONSTANT)
    Q_PROPERTY(QColor violet79Alpha42 MEMBER violet79Alpha42 CONSTANT)
    Q_PROPERTY(QColor violet80 MEMBER violet80 CONSTANT)
    Q_PROPERTY(QColor violet80b MEMBER violet80b CONSTANT)
    Q_PROPERTY(QColor violet81 MEMBER violet81 CONSTANT)
    Q_PROPERTY(QColor violet81b MEMBER violet81b CONSTANT)
    Q_PROPERTY(QColor violet83 MEMBER violet83 CONSTANT)
    Q_PROPERTY(QColor violet84 MEMBER violet84 CONSTANT)
    Q_PROPERTY(QColor violet87Alpha62 MEMBER violet87Alpha62 CONSTANT)
    Q_PROPERTY(QColor violet88 MEMBER violet88 CONSTANT)
    Q_PROPERTY(QColor violet89 MEMBER violet89 CONSTANT)
    Q_PROPERTY(QColor violet89b MEMBER violet89b CONSTANT)
    Q_PROPERTY(QColor violet91 MEMBER violet91 CONSTANT)
    Q_PROPERTY(QColor violet94 MEMBER violet94 CONSTANT)
    Q_PROPERTY(QColor violet97Alpha65 MEMBER violet97Alpha65 CONSTANT)
    Q_PROPERTY(QColor violet98 MEMBER violet98 CONSTANT)
public:
    // The fields have to be public for the table in color_tokens.cpp as well as for readers,
    // because its rows take pointers to these members from outside the struct.
    QColor blue29;
    QColor blue31;
    QColor blue35;
    QColor blue53;
    QColor blue54;
    QColor blue55;
    QColor blue57;
    QColor blue65;
    QColor blue71;
    QColor blue74;
    QColor blue74b;
    QColor blue77;
    QColor blue77b;
    QColor blue80;
    QColor blue81;
    QColor blue85;
    QColor codePanel;
    QColor codePanelRaised;
    QColor codePanelText;
    QColor green40;
    QColor green49;
    QColor green54;
    // The end of the neutral scale: black in the dark theme and white in the light one, both
    // opaque.
    QColor neutral0;
    // Shows how the number in a name comes about. The dark value is 0x0B0C10, whose smallest
    // channel is 11 and largest 16; their mean of 13.5 out of 255 is 5.3 percent, rounded to 5.
    // The light value is plain white, the same as that of neutral0, so these two can be told apart
    // only in the dark theme.
    QColor neutral5;
    QColor neutral5b;
    // Dark 0x0E0F12 has a mean of 16, or 6.3 percent. In the light theme it is white like neutral0
    // and neutral5, so an edge between surfaces of these three needs a border or shadow there.
    QColor neutral6;
    QColor neutral6b;
    QColor neutral7;
    // Fully transparent, yet it keeps the channels of neutral7Alpha85: 0x111214 in the dark theme
    // and 0xFDFDFD in the light one. A fade between the two thus changes only the opacity. Plain
    // transparent black in its place could pull a light fade towards grey.
    QColor neutral7Alpha0;
    QColor neutral7Alpha82;
    // The alpha byte 0xD9 is 217 of 255, or 85 percent, in both themes. About 15 percent of
    // whatever lies below still shows, so the visible colour depends on the surface under it.
    QColor neutral7Alpha85;
    // Dark 0x111318 gives 20.5 of 255, or 8.0 percent. Its light value 0xFBFCFC is just off white,
    // so it does stand apart from neutral0 in both themes, if only by three or four units a
    // channel in the light one.
    QColor neutral8;
    QColor neutral8Alpha90;
    QColor neutral8b;
    QColor neutral8c;
    QColor neutral8d;
    QColor neutral8e;
    QColor neutral8f;
    // One step up from neutral8: 0x15161A is 9.2 percent light, and the light value 0xFAFAFB is
    // 98.2 percent.
    QColor neutral9;
    QColor neutral9b;
    QColor neutral9c;
    QColor neutral9d;
    // Dark 0x17191E has a mean of 26.5, or 10.4 percent, which rounds down to 10. The light value
    // 0xF7F8F9 is 97.3 percent.
    QColor neutral10;
    QColor neutral10Alpha72;
    QColor neutral10Alpha94;
    // The letter only keeps apart colours that round to the same number and says nothing about
    // their order. Here 0x15171C is 9.6 percent and rounds up to 10, so it is darker than
    // neutral10 in the dark theme, while its light value 0xF9F9FA is the lighter of the two.
    QColor neutral10b;
    QColor neutral10c;
    QColor neutral10d;
    QColor neutral10e;
    // Dark 0x1B1B1F is 11.4 percent. Red and green are equal, so it looks a little less blue than
    // neutral12, although the two are almost equally light.
    QColor neutral11;
    // Dark 0x181A1F is 10.8 percent. Its light value 0xF7F7F9 differs from that of neutral10 by a
    // single unit of green, so these two are practically one colour in the light theme.
    QColor neutral11b;
    QColor neutral11c;
    QColor neutral11d;
    QColor neutral11e;
    QColor neutral11f;
    // Dark 0x1A1B21 has a mean of 29.5 against 29 for neutral11. The names are a step apart only
    // because 11.6 rounds up and 11.4 rounds down, so do not expect a visible edge between them.
    QColor neutral12;
    QColor neutral12Alpha80;
    QColor neutral12Alpha86;
    QColor neutral12b;
    QColor neutral12c;
    QColor neutral12d;
    QColor neutral12e;
    QColor neutral12f;
    QColor neutral12g;
    QColor neutral12h;
    QColor neutral12i;
    QColor neutral12j;
    QColor neutral13;
    QColor neutral13Alpha0;
    QColor neutral13b;
    QColor neutral13c;
    QColor neutral14;
    QColor neutral14Alpha98;
    QColor neutral14c;
    QColor neutral14d;
    QColor neutral14e;
    QColor neutral14f;
    QColor neutral14g;
    // Dark 0x22242A is 14.9 percent and light 0xF0F1F3 is 94.7 percent. A range of about 15 points
    // at the dark end becomes little more than 5 points at the light end, so steps between
    // surfaces are much finer in the light theme.
    QColor neutral15;
    // Dark 0x22252C is 15.3 percent, so it reaches 15 from above where neutral15 reaches it from
    // below. It is also slightly bluer.
    QColor neutral15b;
    QColor neutral15c;
    QColor neutral15d;
    QColor neutral15e;
    QColor neutral15f;
    // Dark 0x24272D is 15.9 percent, lighter than neutral15. Its light value 0xF1F2F5 is 95.3
    // percent and also lighter than that of neutral15, so the order of this pair is not reversed
    // between themes. Look at both values before putting one in place of the other.
    QColor neutral16;
    QColor neutral16b;
    QColor neutral16c;
    QColor neutral16e;
    QColor neutral16f;
    QColor neutral16g;
    QColor neutral16h;
    QColor neutral16i;
    QColor neutral16j;
    // A pure grey with equal channels, 0x2B in the dark theme and 0xEE in the light one, while
    // neutral16 and neutral18 lean towards blue. Beside those it can look slightly warm.
    QColor neutral17;
    QColor neutral17b;
    QColor neutral17c;
    // Dark 0x2A2D34 has a mean of 47, or 18.4 percent; light 0xEAEBEE is 92.5 percent.
    QColor neutral18;
    QColor neutral18b;
    QColor neutral18c;
    QColor neutral18d;
    QColor neutral18e;
    QColor neutral18f;
    // Dark 0x2B2E36 is 19.0 percent. The light value 0xE9EAED is exactly one unit below neutral18
    // in every channel.
    QColor neutral19;
    QColor neutral19b;
    QColor neutral19c;
    QColor neutral19d;
    QColor neutral19e;
    QColor neutral19f;
    QColor neutral19g;
    QColor neutral19h;
    // Dark 0x2C313A runs from 44 to 58, so the mean is 51 and the lightness exactly 20 percent.
    // The light value 0xE7E9ED is 91.8 percent.
    QColor neutral20;
    QColor neutral20b;
    QColor neutral20c;
    QColor neutral20d;
    QColor neutral20e;
    QColor neutral20f;
    QColor neutral20g;
    QColor neutral20gAlpha15;
    // Dark 0x32343A is 21.2 percent and light 0xE6E7EA is 91.0 percent, so it reads as a raised
    // tone on dark surfaces and as a sunken one on light surfaces.
    QColor neutral21;
    QColor neutral21b;
    QColor neutral21c;
    QColor neutral21d;
    QColor neutral21e;
    QColor neutral21f;
    QColor neutral22;
    QColor neutral22b;
    QColor neutral22c;
    QColor neutral22d;
    QColor neutral23;
    QColor neutral23b;
    QColor neutral23c;
    QColor neutral24;
    // Here the name carries two numbers: 0x343A44 has a mean of 60, or 23.5 percent, rounded to
    // 24, and alpha 0x22 is 34 of 255, or 13 percent. The light theme keeps the alpha and swaps
    // the base for 0xE1E3E8. At this opacity it is a faint tint and cannot cover what lies
    // beneath.
    QColor neutral24Alpha13;
    // Dark 0x3A3D45 is 24.9 percent and light 0xE0E1E5 is 88.8 percent.
    QColor neutral25;
    QColor neutral25b;
    QColor neutral25c;
    QColor neutral25d;
    QColor neutral25e;
    QColor neutral26;
    QColor neutral26b;
    QColor neutral26c;
    QColor neutral27;
    QColor neutral28;
    QColor neutral29;
    QColor neutral29b;
    QColor neutral32;
    QColor neutral33;
    QColor neutral33b;
    QColor neutral33c;
    QColor neutral34;
    QColor neutral35;
    // Shows that a light value cannot be worked out as 100 minus the number. Dark 0x565B68 is 37.3
    // percent, but the light value 0xCBCDD4 is 81.4 percent and not 63. A new token therefore
    // needs its light colour chosen and written out in the table.
    QColor neutral37;
    QColor neutral37b;
    QColor neutral37c;
    QColor neutral41;
    QColor neutral43;
    // Near the middle of the scale the two themes almost meet: dark 0x6B6B73 is 43.5 percent and
    // light 0x6F6F77 is 45.1 percent. The contrast between themes then comes from the surface
    // behind it, not from this colour.
    QColor neutral44;
    QColor neutral45;
    // Dark 0x6B7280 is 46.1 percent and light 0x656C79 is 43.5 percent, so from here up the light
    // value is the darker one of the pair.
    QColor neutral46;
    QColor neutral46b;
    QColor neutral47;
    QColor neutral47b;
    QColor neutral48;
    QColor neutral49;
    QColor neutral50Alpha35;
    // Dark 0x7A8089 is 50.8 percent and drops to 40.6 percent, 0x61666E, in the light theme, where
    // a grey needs to be darker to stand out from a near-white surface.
    QColor neutral51;
    QColor neutral52Alpha10;
    QColor neutral52Alpha12;
    QColor neutral52Alpha14;
    QColor neutral52Alpha16;
    QColor neutral52Alpha18;
    QColor neutral53;
    QColor neutral55;
    QColor neutral55b;
    QColor neutral56;
    QColor neutral57;
    QColor neutral57b;
    QColor neutral58;
    QColor neutral58b;
    QColor neutral58c;
    QColor neutral61;
    QColor neutral61b;
    QColor neutral61c;
    // Dark 0x969BA5 is 61.8 percent; light 0x4F535C is 33.5 percent.
    QColor neutral62;
    QColor neutral62b;
    QColor neutral62c;
    QColor neutral62d;
    // Dark 0x9A9DA6 is 62.7 percent and light 0x4F5159 is 32.9 percent, which keeps it a shade
    // stronger than neutral62 in either theme.
    QColor neutral63;
    QColor neutral63b;
    QColor neutral63c;
    // Dark 0xA0A0A8 is 64.3 percent. Its red and green are equal in both themes, as in neutral44,
    // which gives it a slightly violet cast beside neutral65.
    QColor neutral64;
    QColor neutral64b;
    QColor neutral64c;
    // Dark 0x9CA3AF is 64.9 percent. Its channels lie 19 units apart, against 8 in neutral64, so
    // it is clearly the bluer of two greys of nearly equal lightness.
    QColor neutral65;
    QColor neutral65b;
    QColor neutral65c;
    // Dark 0xA3A6AF is 66.3 percent and light 0x494C54 is 30.8 percent.
    QColor neutral66;
    QColor neutral66b;
    QColor neutral67;
    QColor neutral67b;
    QColor neutral68;
    QColor neutral68b;
    // Dark 0xA9ADB5 is 68.6 percent and light 0x454950 is 29.2 percent.
    QColor neutral69;
    QColor neutral69b;
    QColor neutral69c;
    QColor neutral69d;
    QColor neutral70;
    QColor neutral71;
    QColor neutral73;
    QColor neutral74;
    QColor neutral74b;
    QColor neutral74c;
    QColor neutral74d;
    QColor neutral75;
    QColor neutral75b;
    QColor neutral77;
    // Dark 0xC9CBD1 has a mean of 205, or 80.4 percent, which rounds to 80.
    QColor neutral80;
    QColor neutral80b;
    QColor neutral80c;
    QColor neutral80d;
    QColor neutral80e;
    // Differs from neutral80 by one unit of blue in the dark theme, 0xD2 against 0xD1, and by one
    // unit of red in the light theme. The mean of 205.5 is 80.6 percent, just enough to round to
    // 81, so the separate names do not mean a visible difference.
    QColor neutral81;
    QColor neutral81Alpha40;
    QColor neutral81b;
    QColor neutral81c;
    QColor neutral81d;
    QColor neutral83Alpha40;
    // Dark 0xD1D5DB is 83.9 percent and light 0x2C3138 is 19.6 percent, so it stands out strongly
    // from the surface tones of either theme.
    QColor neutral84;
    QColor neutral85;
    QColor neutral85b;
    QColor neutral88;
    QColor neutral90;
    // Dark 0xE5E7EB is 91.0 percent. The light value 0x22252C is the same colour that neutral15b
    // has in the dark theme.
    QColor neutral91;
    QColor neutral91b;
    QColor neutral91c;
    QColor neutral92;
    QColor neutral92b;
    QColor neutral92c;
    QColor neutral93;
    QColor neutral94;
    QColor neutral94b;
    // Dark 0xF1F2F4 is 95.1 percent and light 0x1C1F24 is 12.5 percent.
    QColor neutral95;
    QColor neutral95b;
    QColor neutral95c;
    QColor neutral95d;
    QColor neutral95e;
    QColor neutral95f;
    QColor neutral95g;
    QColor neutral95h;
    // Dark 0xF3F4F6 is 95.9 percent; the light value 0x1A1D23 is 12.0 percent.
    QColor neutral96;
    // The warm one among the near-whites: in 0xF7F7F5 blue is the lowest channel, and 0x21211A
    // keeps that yellow lean in the light theme. Swapping it for neutral96 would change the tint
    // more than the lightness.
    QColor neutral96b;
    // As light as neutral96b, 96.5 percent, but leaning to blue: 0xF4F5F8 in the dark theme and
    // 0x191B22 in the light one.
    QColor neutral96c;
    QColor neutral96d;
    QColor neutral96e;
    QColor neutral97;
    QColor neutral97b;
    // White in the dark theme, but 0x181818 and not black in the light one, so it is no exact
    // mirror of neutral0. Text in this colour is a little softer on a light page than pure black
    // would be.
    QColor neutral100;
    // Marks and labels on a coloured fill (an accent or status button, a badge): white in both.
    QColor onFill;
    QColor orange53;
    QColor orange56;
    QColor orange60;
    QColor red51;
    QColor red59;
    QColor red59Alpha16;
    QColor red68;
    QColor red70;
    // Dark 0xFF6B78 runs from 107 to 255, a mean of 181 or 71 percent. The light theme uses the
    // deeper 0xA6303B, 42 percent, because the pale red would be weak on a near-white surface.
    QColor red71;
    QColor red71b;
    QColor red71c;
    QColor red75;
    QColor red75b;
    QColor red83;
    // Black with zero alpha in both themes, so it draws nothing by itself. It can serve as the
    // clear end of a fade into one of the other shades, since they share the same black channels.
    QColor shade0;
    QColor shade7;
    QColor shade9;
    QColor shade20;
    QColor shade30;
    QColor shade40;
    QColor shade42;
    QColor shade48;
    // Alpha 0x80 is 128 of 255, a hair over half, and the same in both themes. White beneath it
    // comes out at 127.
    QColor shade50;
    QColor shade50b;
    QColor shade54;
    QColor shade55;
    // Black in both themes, and the two notations agree: 0x99 is 153 of 255, which is exactly 0.6.
    QColor shade60;
    QColor shade60b;
    // Here the notations differ slightly. QColor stores 16 bits a channel, so 0.68 becomes 44564,
    // while the light theme's byte 0xAD is 173 and becomes 44461. Rewriting the dark value as a
    // byte would shift it by that amount and make a comparison fail.
    QColor shade68;
    QColor shade69;
    QColor shade70;
    QColor shade70b;
    QColor shade70c;
    QColor shade72;
    QColor shade78;
    QColor shade80;
    QColor shade85;
    QColor shade90;
    QColor shade94;
    QColor userBubble;
    QColor veil3;
    QColor veil4;
    QColor veil5;
    // White at 6 percent in the dark theme and black at 5 percent in the light one, so it lifts a
    // dark surface and dims a light one. A channel of 23 rises to about 37; one of 247 falls to
    // about 235. Do not assume that a veil is white.
    QColor veil6;
    QColor veil6b;
    QColor veil8;
    QColor veil8b;
    QColor veil8c;
    QColor veil10;
    QColor veil10b;
    QColor veil10c;
    // The dark alpha 0x1F is 31 of 255, or 12 percent of white; the light alpha 0x17 is 23, or 9
    // percent of black. The number in the name thus fits only the dark value. On neutral8 the red
    // channel goes from 17 to about 46 in the dark theme and from 251 to about 228 in the light
    // one.
    QColor veil12;
    QColor veil12b;
    QColor veil13;
    QColor veil14;
    QColor veil18;
    QColor veil20;
    QColor veil20b;
    QColor veil24;
    QColor veil25;
    QColor veil25b;
    QColor veil35;
    QColor veil40;
    QColor veil54;
    QColor veil60;
    // White at 70 percent in the dark theme, black at 0x86, or about 53 percent, in the light one.
    // On pure white the light value gives a channel of 121, a middle grey.
    QColor veil70;
    QColor veil70b;
    QColor veil80;
    QColor veil90;
    QColor violet36Alpha20;
    QColor violet38;
    QColor violet44;
    QColor violet45;
    QColor violet47;
    QColor violet53;
    QColor violet55;
    QColor violet57;
    QColor violet63;
    QColor violet63Alpha30;
    QColor violet64;
    QColor violet64b;
    QColor violet65;
    QColor violet66;
    QColor violet66b;
    QColor violet66c;
    QColor violet68;
    QColor violet70;
    QColor violet70Alpha0;
    QColor violet70Alpha0b;
    QColor violet70Alpha13;
    // The violet stays the same in both themes, as 0x7B6BF8 is what 0.482, 0.420 and 0.973 come to
    // in bytes. Only the surface below makes it look different: a dim glow on dark and a pale
    // lilac on light.
    QColor violet70Alpha16;
    QColor violet70Alpha32;
    QColor violet70Alpha33;
    QColor violet70Alpha6;
    // The same violet as violet70Alpha16 at 86 percent, with 0xDB, or 219 of 255, in the light
    // theme. It covers most of the surface, so it looks nearly alike in both themes.
    QColor violet70Alpha86;
    QColor violet71;
    QColor violet74;
    QColor violet74Alpha12;
    QColor violet74b;
    QColor violet75;
    QColor violet76;
    QColor violet76Alpha24;
    QColor violet77;
    QColor violet77Alpha0;
    QColor violet77b;
    QColor violet77c;
    QColor violet79Alpha42;
    QColor violet80;
    QColor violet80b;
    // Dark 0xA99DFF has a mean of 206, or 80.8 percent. The light theme turns it into the deep
    // 0x3F30A6, 42 percent, so that it can still be read on a pale surface.
    QColor violet81;
    QColor violet81b;
    QColor violet83;
    QColor violet84;
    QColor violet87Alpha62;
    // Clearly paler than violet81 in the dark theme, 0xC9C2FF at 88.0 percent, but only one unit
    // of red away from it in the light one, 0x3E30A6 against 0x3F30A6. A state shown only by
    // switching between these two would be invisible in the light theme.
    QColor violet88;
    QColor violet89;
    QColor violet89b;
    QColor violet91;
    QColor violet94;
    QColor violet97Alpha65;
    QColor violet98;
    // Compares the stored QColor values field by field and not how they look on screen, so two
    // sets can be unequal over a difference too small to see.
    bool operator==(const ColorTokens &) const = default;

    // The tokens of the dark or the light theme, built once.
    static const ColorTokens &of(bool dark);
};

} // namespace osvara::core
