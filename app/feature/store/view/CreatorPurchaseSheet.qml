import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Store

// The purchase confirmation: the item with its logo, the price in credits and "Confirm purchase".
// `answered` is true only for that button; the close button, Escape and a click outside give false.
StoreBottomSheet {
    id: sheet
    objectName: "creatorPurchaseSheet"

    property purchaseSheetValue value
    property bool confirmed: false
    signal answered(bool confirmed)

    onAboutToShow: sheet.confirmed = false
    onClosed: sheet.answered(sheet.confirmed)

    contentItem: Flickable {
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width
            spacing: 14

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: QentTheme.tokens.neutral32
            }
            Item {
                width: parent.width
                height: 34
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Osvara"
                    color: QentTheme.tokens.neutral95e
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Button {
                    objectName: "purchaseClose"
                    anchors.right: parent.right
                    flat: true
                    text: "✕"
                    ToolTip.visible: hovered
                    ToolTip.text: "Close"
                    Accessible.name: "Close"
                    onClicked: sheet.close()
                }
            }
            Rectangle {
                width: parent.width
                height: card.implicitHeight + 32
                radius: 18
                color: QentTheme.tokens.neutral15e
                Column {
                    id: card
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    Row {
                        width: parent.width
                        spacing: 14
                        Rectangle {
                            objectName: "purchaseLogo"
                            width: 64
                            height: 64
                            radius: 15
                            color: QentTheme.tokens.violet57
                            clip: true
                            Text {
                                objectName: "purchaseInitial"
                                anchors.centerIn: parent
                                visible: !logo.ready
                                text: sheet.value.initial
                                textFormat: Text.PlainText
                                color: QentTheme.tokens.neutral100
                                font.pixelSize: 28
                                font.weight: Font.Bold
                            }
                            StorePicture {
                                id: logo
                                objectName: "purchaseLogoImage"
                                anchors.fill: parent
                                visible: sheet.value.imageUrl.length > 0 && logo.ready
                                address: sheet.value.imageUrl
                                vector: sheet.value.vectorLogo
                            }
                        }
                        Column {
                            width: parent.width - 78
                            spacing: 4
                            Text {
                                objectName: "purchaseName"
                                width: parent.width
                                text: sheet.value.name
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: QentTheme.tokens.neutral95e
                                font.pixelSize: 16
                                font.weight: Font.Bold
                            }
                            Text {
                                objectName: "purchaseDescription"
                                width: parent.width
                                text: sheet.value.descriptionLine
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: QentTheme.tokens.neutral69d
                                font.pixelSize: 13
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: QentTheme.tokens.neutral22c }
                    OsvaraCreditAmount {
                        objectName: "purchasePrice"
                        amount: sheet.value.priceCredits
                        iconSize: 28
                        gap: 8
                        color: QentTheme.tokens.neutral95e
                        font.pixelSize: 24
                        font.weight: Font.DemiBold
                    }
                    Text {
                        text: "One-time purchase · yours to keep"
                        color: QentTheme.tokens.neutral69d
                        font.pixelSize: 13
                    }
                    Text {
                        objectName: "purchaseUsageNote"
                        visible: sheet.value.hasUsageCharges
                        text: "Priced calls use credits separately."
                        color: QentTheme.tokens.neutral69d
                        font.pixelSize: 13
                    }
                }
            }
            Button {
                objectName: "confirmPurchase"
                width: parent.width
                height: 52
                text: "Confirm purchase"
                onClicked: {
                    sheet.confirmed = true
                    sheet.close()
                }
            }
        }
    }
}
