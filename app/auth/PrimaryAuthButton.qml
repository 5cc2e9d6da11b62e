import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The wide action button: fires only when enabled and not busy; shows a spinner while busy.
AbstractButton {
    id: button
    property bool busy: false
    signal activated()
    width: parent ? parent.width : 300
    height: 50
    focusPolicy: Qt.StrongFocus
    onClicked: if (enabled && !busy) button.activated()
    Keys.onReturnPressed: if (enabled && !busy) button.activated()
    Keys.onEnterPressed: if (enabled && !busy) button.activated()

    background: Rectangle {
        radius: 12
        color: button.busy ? QentTheme.tokens.violet70Alpha86 : button.enabled ? QentTheme.colors.primaryAccent : QentTheme.tokens.neutral25
        border.width: button.visualFocus ? 2 : 0
        border.color: QentTheme.tokens.violet88
    }
    contentItem: Item {
        Text {
            anchors.centerIn: parent
            visible: !button.busy
            textFormat: Text.PlainText
            text: button.text
            color: QentTheme.colors.surfaceContent
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        // The shared spinner: it draws the same whether the button is enabled or not (a busy
        // button is disabled, and a plain busy indicator then drew nothing on the bar).
        OsvaraLoadingIndicator {
            objectName: "authButtonSpinner"
            anchors.centerIn: parent
            size: 20
            visible: button.busy
        }
    }
}
