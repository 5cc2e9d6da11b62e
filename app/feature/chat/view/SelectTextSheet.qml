import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared

// A message's whole text, selectable, in a sheet that slides up over the page.
AppPopup {
    id: sheet
    property bool shown: false
    property string text: ""
    signal dismissed()
    objectName: "selectTextSheet"
    visible: shown
    modal: true
    focus: true
    x: (parent ? parent.width - width : 0) / 2
    y: parent ? parent.height - height : 0
    width: Math.min(720, parent ? parent.width : 720)
    height: Math.min(560, (parent ? parent.height : 600) * 0.8)
    padding: 0
    onClosed: sheet.dismissed()
    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 220; easing.type: Easing.OutCubic }
    }
    background: Rectangle {
        radius: 18
        color: Qt.rgba(0.1, 0.1, 0.13, 1)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        OverlayTapBarrier {}
    }
    contentItem: ColumnLayout {
        spacing: 8
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            implicitWidth: 40
            implicitHeight: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.25)
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: 40
            Text {
                anchors.centerIn: parent
                text: "Select Text"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: "#FFF1F2F5"
            }
            AbstractButton {
                objectName: "selectTextClose"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 32
                implicitHeight: 32
                Accessible.name: "close"
                onClicked: sheet.close()
                contentItem: Text {
                    text: "✕"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 15
                    color: "#FFC9CDD6"
                }
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
            clip: true
            TextArea {
                objectName: "selectTextBody"
                text: sheet.text
                readOnly: true
                selectByMouse: true
                persistentSelection: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pixelSize: 15
                color: "#FFF1F2F5"
                background: null
            }
        }
    }
}
