import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// One runtime mode: a full-width card with its check circle, title and subtitle, and at its end a
// spinner while busy or, for the self-hosted mode, a switch showing whether it is selected.
AppBtn {
    id: root

    property string title: ""
    property string subtitle: ""
    property bool selected: false
    property bool busy: false
    property bool hasSwitch: false

    signal tapped()
    signal toggled(bool on)

    semanticLabel: title
    implicitHeight: Math.max(72, texts.implicitHeight + 28)
    onClicked: root.tapped()

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: QentTheme.tokens.neutral11f
        border.width: root.selected ? 2 : 1
        border.color: root.selected ? QentTheme.tokens.blue71 : QentTheme.tokens.neutral18b

        Image {
            id: check
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            sourceSize.width: 44
            sourceSize.height: 44
            source: root.selected ? "icons/check-circle.svg" : "icons/circle.svg"
        }
        Column {
            id: texts
            anchors.left: check.right
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: "runtimeModeTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral96
                font.pixelSize: 16
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: root.subtitle
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral65
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: root.hasSwitch ? modeSwitch.implicitWidth : (root.busy ? 16 : 0)
            height: 24
            OsvaraLoadingIndicator {
                objectName: "runtimeModeBusy"
                anchors.centerIn: parent
                visible: root.busy
                size: 16
            }
            Switch {
                id: modeSwitch
                objectName: "runtimeModeSwitch"
                anchors.centerIn: parent
                visible: root.hasSwitch && !root.busy
                checked: root.selected
                onToggled: {
                    const wanted = checked
                    // The reply decides the position.
                    checked = Qt.binding(() => root.selected)
                    root.toggled(wanted)
                }
            }
        }
    }
}
