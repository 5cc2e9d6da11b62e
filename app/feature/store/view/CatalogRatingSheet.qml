pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Store

// The rating sheet: five stars with the meaning of the choice, an optional text of at most 500
// characters, "Cancel" and "Save rating". `answered` is true only for "Save rating".
StoreBottomSheet {
    id: sheet
    objectName: "catalogRatingSheet"

    property RatingSheetController controller
    property bool saved: false
    signal answered(bool saved)

    onAboutToShow: sheet.saved = false
    onClosed: sheet.answered(sheet.saved)

    contentItem: Flickable {
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width
            spacing: 12

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 38
                height: 4
                radius: 2
                color: QentTheme.tokens.neutral32
            }
            Item {
                width: parent.width
                height: title.implicitHeight + subtitle.implicitHeight + 4
                Text {
                    textFormat: Text.PlainText
                    id: title
                    objectName: "ratingTitle"
                    text: sheet.controller ? sheet.controller.title : ""
                    color: QentTheme.tokens.neutral95e
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    id: subtitle
                    anchors.top: title.bottom
                    anchors.topMargin: 4
                    text: sheet.controller ? sheet.controller.subtitle : ""
                    color: QentTheme.tokens.neutral69d
                    font.pixelSize: 13
                }
                Button {
                    anchors.right: parent.right
                    flat: true
                    text: "✕"
                    ToolTip.visible: hovered
                    ToolTip.text: "Close"
                    onClicked: sheet.close()
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Repeater {
                    model: 5
                    delegate: Button {
                        id: star
                        required property int index
                        objectName: "ratingStar" + (star.index + 1)
                        flat: true
                        font.pixelSize: 30
                        text: sheet.controller && star.index + 1 <= sheet.controller.selected ? "★" : "☆"
                        AppToolTip {
                            visible: star.hovered
                            text: sheet.controller ? sheet.controller.starTip(star.index + 1) : ""
                        }
                        onClicked: sheet.controller.select(star.index + 1)
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "ratingStarWord"
                anchors.horizontalCenter: parent.horizontalCenter
                text: sheet.controller ? sheet.controller.starWord : ""
                color: QentTheme.tokens.neutral81d
                font.pixelSize: 14
            }
            Text {
                text: "Share more · Optional"
                color: QentTheme.tokens.neutral95e
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            TextArea {
                id: field
                objectName: "ratingText"
                width: parent.width
                height: 96
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                placeholderText: "What worked well? What could be better?"
                text: sheet.controller ? sheet.controller.text : ""
                onTextChanged: {
                    if (!sheet.controller)
                        return
                    sheet.controller.setText(field.text)
                    if (field.text !== sheet.controller.text)
                        field.text = sheet.controller.text
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.right: parent.right
                text: field.text.length + "/" + (sheet.controller ? sheet.controller.maxLength : 500)
                color: QentTheme.tokens.neutral57
                font.pixelSize: 11
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                Button {
                    objectName: "ratingCancel"
                    text: "Cancel"
                    onClicked: sheet.close()
                }
                Button {
                    objectName: "ratingSave"
                    text: "Save rating"
                    enabled: sheet.controller ? sheet.controller.canSave : false
                    onClicked: {
                        sheet.saved = true
                        sheet.close()
                    }
                }
            }
        }
    }
}
