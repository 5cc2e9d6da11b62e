// The static QML module these view tests load.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(RillmarkPlugin)
