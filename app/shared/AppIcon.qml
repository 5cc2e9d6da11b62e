import QtQuick
import Osvara.Shared

// One named icon file, drawn 22 by 22 whatever the size says.
Item {
    id: root
    objectName: "appIcon"

    property string icon: "google"
    property real size: 22
    property bool svg: true
    property color color: "transparent"
    readonly property url path: AppTheme.iconPath(icon, svg)

    width: 22
    height: 22

    Image {
        anchors.centerIn: parent
        width: 22
        height: 22
        source: root.path
        sourceSize.width: 44
        sourceSize.height: 44
        smooth: true
        mipmap: !root.svg
    }
}
