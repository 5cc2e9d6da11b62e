import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The page of a route that does not exist (or whose argument does not fit).
Page {
    id: root
    objectName: "routeErrorScreen"

    property string routeName: ""

    background: Rectangle {
        color: QentTheme.theme.colorScheme.surface
    }

    Text {
        objectName: "routeErrorText"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.routeName + " Route does not exist"
        color: QentTheme.theme.colorScheme.onSurface
        font.family: "Inter"
        font.pixelSize: 14
    }
}
