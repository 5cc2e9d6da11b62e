pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Notifications
import Osvara.Shared

// The permission sheet: an in-window modal card, at most 440 wide, opened by the flows through the
// page's handle; it tells the handle when it is on screen and with which decision it closed. The
// card is white with dark text over the dimmed page in both themes.
Popup {
    id: root
    objectName: "notificationPermissionSheet"

    required property NotificationViewHandle handle
    property int decision: NotificationViewHandle.NoDecision
    readonly property var tokens: AppTheme.tokens(true)

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, (parent ? parent.width : 440) - 32)
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Item {}

    function answer(value: int) {
        root.decision = value
        root.close()
    }

    Connections {
        target: root.handle
        function onSheetChanged() {
            if (root.handle.sheetOpen && !root.opened) {
                root.decision = NotificationViewHandle.NoDecision
                root.open()
            }
        }
    }
    onOpened: root.handle.sheetShown()
    onClosed: root.handle.sheetClosed(root.decision)

    contentItem: Rectangle {
        objectName: "notification-floating-card"
        implicitHeight: content.implicitHeight + 48
        radius: 24
        color: root.tokens.neutral100
        border.width: 1
        border.color: root.tokens.neutral91

        Flickable {
            anchors.fill: parent
            anchors.margins: 24
            contentHeight: content.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: content
                width: parent.width
                spacing: 12

                Image {
                    objectName: "notificationSheetBell"
                    source: "icons/bell.svg"
                    sourceSize: Qt.size(28, 28)
                    width: 28
                    height: 28
                }
                Text {
                    objectName: "notificationSheetTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.handle.sheetTitle
                    font.pixelSize: 20
                    font.bold: true
                    color: AppTheme.colors(true).background
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "notificationSheetBody"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: root.handle.sheetBody
                    font.pixelSize: 15
                    color: root.tokens.neutral34
                    wrapMode: Text.WordWrap
                }
                Item { width: 1; height: 8 }
                Button {
                    objectName: "notificationSheetEnable"
                    width: parent.width
                    height: 48
                    text: "Enable notifications"
                    onClicked: root.answer(NotificationViewHandle.Enable)
                    contentItem: Text {
                        text: "Enable notifications"
                        color: root.tokens.neutral100
                        font.pixelSize: 15
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle { radius: 24; color: root.tokens.blue53 }
                }
                Button {
                    objectName: "notificationSheetNotNow"
                    width: parent.width
                    height: 44
                    text: "Not now"
                    flat: true
                    onClicked: root.answer(NotificationViewHandle.NotNow)
                    contentItem: Text {
                        text: "Not now"
                        color: root.tokens.neutral27
                        font.pixelSize: 15
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Item {}
                }
            }
        }
    }
}
