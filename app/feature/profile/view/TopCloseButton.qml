import QtQuick
import Osvara.Shared

// A round close button at the top right of its area.
Item {
    id: root
    objectName: "topCloseButton"

    signal tapped()

    implicitHeight: 42

    AppBtn {
        objectName: "topCloseButtonTap"
        anchors.top: parent.top
        anchors.right: parent.right
        width: 42
        height: 42
        circular: true
        semanticLabel: "close"
        onClicked: root.tapped()

        Rectangle {
            anchors.fill: parent
            radius: 21
            color: QentTheme.tokens.neutral15f
        }
        Image {
            anchors.centerIn: parent
            width: 20
            height: 20
            sourceSize.width: 40
            sourceSize.height: 40
            source: "icons/close.svg"
        }
    }
}
