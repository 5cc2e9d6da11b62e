pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara

// The root view: the application frame with one navigator whose first route is "/".
Item {
    id: root
    objectName: "osvaraRoot"

    required property OsvaraState appState

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: RoutePlaceholderPage {
            routeName: "/"
        }
        Component.onCompleted: root.appState.attachNavigator(navigator)
    }

    Rectangle {
        objectName: "startupNotice"
        visible: root.appState.startupNotice.length > 0
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 48, noticeText.implicitWidth + 32)
        height: noticeText.implicitHeight + 20
        radius: 10
        color: "#FF2B2B2B"
        Text {
            id: noticeText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 80)
            wrapMode: Text.WordWrap
            color: "#FFFFFFFF"
            font.pixelSize: 14
            text: root.appState.startupNotice
        }
    }

    Timer {
        // The first frame has been shown once the event loop turns after loading.
        interval: 0
        running: true
        onTriggered: root.appState.firstFrameShown()
    }
}
