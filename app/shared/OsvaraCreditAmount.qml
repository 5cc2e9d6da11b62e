import QtQuick
import Osvara.Shared

// A credit amount: the coin, a gap and the number in the locale's grouping; read out as
// "<number> Osvara credits".
Row {
    id: root
    objectName: "osvaraCreditAmount"

    property int amount: 0
    property real iconSize: 16
    property real gap: 4
    property font font: Qt.font({ family: "Inter", pixelSize: 14 })
    property color color: QentTheme.colors.primaryContent
    readonly property string formatted: AppTheme.formatCredits(amount)

    spacing: gap
    Accessible.role: Accessible.StaticText
    Accessible.name: formatted + " Osvara credits"

    OsvaraCreditIcon {
        size: root.iconSize
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        objectName: "creditAmountText"
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: root.formatted
        font: root.font
        color: root.color
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.ignored: true
    }
}
