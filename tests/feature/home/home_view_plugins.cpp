// The static QML modules the shell's view tests load.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(RillmarkPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_Chat_ControllerPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_HomePlugin)
Q_IMPORT_QML_PLUGIN(Osvara_StorePlugin)
Q_IMPORT_QML_PLUGIN(Osvara_IntegrationsPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_FilesPlugin)
