import QtQuick
import Osvara.Shared

// A frosted surface with rounded corners for controls that float over content.
Item {
    id: root
    objectName: "floatingControlSurface"

    property real radius: 16
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Rectangle {
        // The frosted layer: a translucent fill in the page colour.
        anchors.fill: parent
        radius: root.radius
        color: Qt.rgba(QentTheme.colors.background.r, QentTheme.colors.background.g,
                       QentTheme.colors.background.b, 0.72)
    }
    Item {
        id: holder
        anchors.fill: parent
        clip: true
    }
}
