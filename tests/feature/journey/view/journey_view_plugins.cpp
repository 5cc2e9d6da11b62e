// The static QML modules the journey's view tests load.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_Chat_ControllerPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_HomePlugin)
Q_IMPORT_QML_PLUGIN(Osvara_JourneyPlugin)
