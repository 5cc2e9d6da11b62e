import QtQuick
import Osvara.Shared

// One agent as a chip: its logo (a cube when it has none or one that fails), a 4 px gap
// and its name in the theme's blue81, at most maxWidth wide. Sent messages give it a tap.
Item {
    id: chip
    objectName: "miniAppInlineMention"

    property string name
    property string logoUrl
    property real maxWidth: 180
    property bool tappable: false
    signal tapped

    implicitWidth: Math.min(maxWidth, 15 + 4 + label.implicitWidth)
    implicitHeight: 20
    Accessible.name: "@" + name

    ServiceLogo {
        id: logo
        size: 15
        radius: 0
        innerRadius: 0
        imageSize: 15
        tileColor: "transparent"
        borderColor: "transparent"
        placeholderSize: 15
        address: chip.logoUrl
        anchors.verticalCenter: parent.verticalCenter
    }

    Text {
        id: label
        anchors.left: logo.right
        anchors.leftMargin: 4
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: chip.name
        color: QentTheme.tokens.blue81
        font.pixelSize: 16
        font.weight: Font.DemiBold
        lineHeight: 1.25
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    TapHandler {
        enabled: chip.tappable
        onTapped: chip.tapped()
    }
}
