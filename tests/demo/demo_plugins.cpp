// The static QML modules the demo page loads.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(RillmarkPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_Onboarding_ControllerPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_DemoPlugin)
