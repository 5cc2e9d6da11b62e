import QtQuick
import Osvara

// Installs the notification coordinator once the root view has been built; a rebuilt root view
// installs nothing more. It shows nothing.
QtObject {
    id: wrapper

    required property OsvaraState appState

    Component.onCompleted: wrapper.appState.installNotifications()
}
