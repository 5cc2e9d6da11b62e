import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// One answer of a choice list: a full-width outlined row, white-bordered and marked with a circled
// check when selected.
AbstractButton {
    id: choice

    property bool selected: false
    property bool reducedMotion: false
    property string iconFamily: "lucide"

    checkable: false
    checked: selected
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(44, label.implicitHeight + topPadding + bottomPadding)
    leftPadding: 15
    rightPadding: 15
    topPadding: 10
    bottomPadding: 10
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected

    Behavior on implicitHeight {
        enabled: !choice.reducedMotion
        NumberAnimation { duration: 180 }
    }

    background: Rectangle {
        radius: 12
        border.width: 1
        border.color: choice.selected ? QentTheme.tokens.neutral100 : QentTheme.tokens.neutral19f
        color: choice.selected ? QentTheme.colors.surfaceBackground : QentTheme.colors.background
        Behavior on border.color {
            enabled: !choice.reducedMotion
            ColorAnimation { duration: 180 }
        }
        Behavior on color {
            enabled: !choice.reducedMotion
            ColorAnimation { duration: 180 }
        }
    }

    Text {
        id: label
        objectName: "choice-label"
        x: choice.leftPadding
        y: (choice.height - height) / 2
        width: choice.width - choice.leftPadding - choice.rightPadding - 8 - 20
        textFormat: Text.PlainText
        text: choice.text
        wrapMode: Text.WordWrap
        color: QentTheme.tokens.neutral96e
        font.family: "Inter"
        font.pixelSize: 14
        font.weight: Font.Normal
        lineHeight: 1.3
    }

    Text {
        objectName: "choice-check"
        visible: choice.selected
        x: choice.width - choice.rightPadding - 20 + (20 - width) / 2
        y: (choice.height - height) / 2
        text: "\ue226"
        color: QentTheme.tokens.neutral100
        font.family: choice.iconFamily
        font.pixelSize: 18
    }
}
