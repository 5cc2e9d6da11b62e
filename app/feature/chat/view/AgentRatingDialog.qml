pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared

// "How was this agent?": five stars, "Not now" and "Submit" (once a star is chosen). Opens while
// a pack id is given; finished gives the rating, or 0 without one.
AppPopup {
    id: dialog
    property string packId: ""
    property int chosen: 0
    signal finished(int rating)
    modal: true
    visible: packId.length > 0
    onVisibleChanged: if (visible) chosen = 0
    closePolicy: Popup.NoAutoClose
    padding: 24
    background: Rectangle {
        radius: 16
        color: QentTheme.colors.surfaceBackground
        border.width: 1
        border.color: QentTheme.colors.stroke
        OverlayTapBarrier {}
    }
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            text: "How was this agent?"
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: QentTheme.colors.foreground
        }
        Text {
            text: "Your rating helps other people choose the right agent."
            font.pixelSize: 13
            color: QentTheme.colors.grey1
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            Repeater {
                model: 5
                delegate: AbstractButton {
                    id: star
                    required property int index
                    objectName: "star" + (index + 1)
                    implicitWidth: 32
                    implicitHeight: 32
                    AppToolTip {
                        visible: star.hovered
                        text: (star.index + 1) + " star" + (star.index >= 1 ? "s" : "")
                    }
                    onClicked: dialog.chosen = index + 1
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: star.index < dialog.chosen ? "★" : "☆"
                        font.pixelSize: 24
                        horizontalAlignment: Text.AlignHCenter
                        color: QentTheme.tokens.orange60
                    }
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            ChatPillButton {
                objectName: "ratingNotNow"
                text: "Not now"
                onClicked: dialog.finished(0)
            }
            ChatPillButton {
                objectName: "ratingSubmit"
                text: "Submit"
                filled: true
                enabled: dialog.chosen > 0
                onClicked: dialog.finished(dialog.chosen)
            }
        }
    }
}
