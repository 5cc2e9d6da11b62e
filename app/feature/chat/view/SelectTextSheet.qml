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
        color: QentTheme.tokens.neutral12e
        border.width: 1
        border.color: QentTheme.tokens.veil10b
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
            color: QentTheme.tokens.veil25b
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: 40
            Text {
                anchors.centerIn: parent
                text: "Select Text"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: QentTheme.tokens.neutral95c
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
                    color: QentTheme.tokens.neutral81c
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
                color: QentTheme.tokens.neutral95c
                background: null
            }
        }
    }
}
