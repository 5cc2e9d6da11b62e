import QtQuick

// Shown in place of a view that failed to build.
Rectangle {
    id: view
    objectName: "appCrashErrorView"
    color: "#FFFFFFFF"

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top

        Item {
            width: 1
            height: 20
        }
        Text {
            objectName: "appCrashErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: "We are fixing this issue"
            color: "#FF000000"
            font.pixelSize: 18
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
        Item {
            width: 1
            height: 20
        }
    }
}
