import QtQuick
import QtQuick.Controls.Basic

// A lesson's tip bubble beside a control: its title (after an "@" mark for the agents' lesson),
// its message and a button that dismisses the lesson. The composer places it above its target.
Rectangle {
    id: tip
    objectName: "lessonTip"

    property string title
    property string message
    property bool mentionMark: false
    signal dismissed

    implicitWidth: 300
    implicitHeight: content.implicitHeight + 24
    radius: 14
    color: "#24212F"
    border.width: 1
    border.color: "#7B6BF8"

    Column {
        id: content
        x: 14
        y: 12
        width: tip.width - 28 - close.width
        spacing: 4
        Row {
            spacing: 6
            Rectangle {
                visible: tip.mentionMark
                width: 20
                height: 20
                radius: 6
                color: "#3A3266"
                Text {
                    anchors.centerIn: parent
                    text: "@"
                    color: "#B3A9FF"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            Text {
                objectName: "lessonTipTitle"
                text: tip.title
                color: "#FFFFFF"
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
        Text {
            objectName: "lessonTipMessage"
            width: parent.width
            text: tip.message
            wrapMode: Text.Wrap
            color: "#C9C4E0"
            font.pixelSize: 13
        }
    }

    AbstractButton {
        id: close
        objectName: "lessonTipDismiss"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        width: 28
        height: 28
        text: "Dismiss tip"
        Accessible.name: text
        contentItem: Text {
            text: "×"
            color: "#C9C4E0"
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Item {}
        onClicked: tip.dismissed()
    }
}
