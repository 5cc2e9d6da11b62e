import QtQuick
import Osvara.Shared

// The frame of a profile page of its own: a 44-high title bar with a back chevron that closes the
// page, the title centred, and the content below on the dark page scaffold. Unframed, the content
// alone fills the area.
Item {
    id: root
    objectName: "profilePageFrame"

    property string title: ""
    property bool framed: true
    default property alias content: body.data

    // The back chevron was pressed: the page closes itself on its navigator.
    signal backRequested()

    QentSkeleton {
        anchors.fill: parent
        visible: root.framed
        backgroundColor: "#FF0F1013"
        paddingHorizontal: 0
    }

    Item {
        id: bar
        objectName: "profilePageBar"
        visible: root.framed
        x: 16
        y: 8
        width: parent.width - 32
        height: root.framed ? 44 : 0

        AppBtn {
            objectName: "profilePageBack"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            semanticLabel: "back"
            onClicked: root.backRequested()
            Image {
                anchors.centerIn: parent
                width: 24
                height: 24
                sourceSize.width: 48
                sourceSize.height: 48
                source: "icons/chevron-left.svg"
            }
        }
        Text {
            objectName: "profilePageTitle"
            anchors.centerIn: parent
            text: root.title
            color: "#FFF3F4F6"
            font.pixelSize: 18
        }
    }

    Item {
        id: body
        x: root.framed ? 16 : 0
        y: root.framed ? bar.y + bar.height : 0
        width: parent.width - 2 * x
        height: parent.height - y - (root.framed ? 12 : 0)
    }
}
