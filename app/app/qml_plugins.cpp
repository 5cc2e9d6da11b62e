// The static QML modules that App carries.
#include <QtQml/qqmlextensionplugin.h>

// Each macro line references one statically linked plugin, so the linker keeps it and its QML
// types can register.
Q_IMPORT_QML_PLUGIN(OsvaraPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)
Q_IMPORT_QML_PLUGIN(RillmarkPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_Chat_ControllerPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_DemoPlugin)
