import QtQuick
import Osvara.Shared

// Fades a dimming layer with a spinner over its content while loading (300 ms each way).
Item {
    id: root
    objectName: "loadingOverlay"

    property bool loading: false
    property color dimColor: QentTheme.tokens.shade60
    default property alias content: holder.data
    property real fade: loading ? 1 : 0
    readonly property bool layerVisible: fade > 0

    Behavior on fade {
        NumberAnimation { duration: 300 }
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        objectName: "loadingDim"
        anchors.fill: parent
        visible: root.layerVisible
        opacity: root.fade
        color: root.dimColor
        OsvaraLoadingIndicator {
            anchors.centerIn: parent
            size: 24
        }
    }
}
