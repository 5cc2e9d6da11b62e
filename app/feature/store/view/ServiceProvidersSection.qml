pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Store

// An agent's connections: the title, what the user can do now, and one bordered box with a row per
// provider: its logo (or initial), name and subtitle, and its action ("Soon", a padlock, "Enabled"
// or "Enable"/"Fix access"). Every value comes decided by the rows.
Column {
    id: root
    objectName: "serviceProvidersSection"

    required property ServiceProviderRows rows
    property string subtitle
    signal connectPressed(string providerId)
    signal disconnectPressed(string providerId)

    visible: rows.count > 0
    spacing: 8
    width: 560

    Text {
        text: "Connections"
        color: QentTheme.tokens.neutral95e
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }
    Text {
        objectName: "connectionsSubtitle"
        width: parent.width
        textFormat: Text.PlainText
        text: root.subtitle
        color: QentTheme.tokens.neutral69d
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    Rectangle {
        width: parent.width
        height: list.height
        radius: 14
        color: "transparent"
        border.color: QentTheme.tokens.neutral20
        border.width: 1

        Column {
            id: list
            width: parent.width
            Repeater {
                model: root.rows
                delegate: Item {
                    id: row
                    objectName: "providerRow"
                    required property int index
                    required property string providerId
                    required property string name
                    required property string initial
                    required property string logoUrl
                    required property string subtitle
                    required property bool needsAttention
                    required property string action
                    required property string actionLabel
                    required property string actionAccessibleName
                    required property bool actionEnabled
                    required property bool actionBusy
                    width: list.width
                    height: 64

                    Rectangle {
                        visible: row.index > 0
                        x: 68
                        width: parent.width - 68
                        height: 1
                        color: QentTheme.tokens.neutral20
                    }
                    Rectangle {
                        id: tile
                        x: 14
                        width: 40
                        height: 40
                        radius: 10
                        anchors.verticalCenter: parent.verticalCenter
                        color: QentTheme.tokens.neutral20
                        RoundedPicture {
                            id: providerLogo
                            anchors.centerIn: parent
                            width: 27
                            height: 27
                            source: ServiceLogoRule.source(row.logoUrl)
                            decodeWidth: 54
                            contain: true
                            visible: status === RoundedPicture.Ready
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: !providerLogo.visible
                            textFormat: Text.PlainText
                            text: row.initial
                            color: QentTheme.tokens.neutral95e
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                        }
                    }
                    Column {
                        anchors.left: tile.right
                        anchors.leftMargin: 12
                        anchors.right: actionBox.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            text: row.name
                            color: QentTheme.tokens.neutral95e
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            width: parent.width
                        }
                        Text {
                            objectName: "providerSubtitle"
                            textFormat: Text.PlainText
                            text: row.subtitle
                            color: row.needsAttention ? QentTheme.tokens.red68 : QentTheme.tokens.neutral69d
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            width: parent.width
                        }
                    }
                    Item {
                        id: actionBox
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.action === "padlock" ? 20 : row.action === "none" ? 0 : button.width
                        height: 30

                        Canvas {
                            readonly property bool themeDark: QentTheme.dark
                            onThemeDarkChanged: requestPaint() // drawn with the theme in force
                            objectName: "padlock"
                            visible: row.action === "padlock"
                            anchors.centerIn: parent
                            width: 16
                            height: 18
                            Accessible.role: Accessible.StaticText
                            Accessible.name: row.actionAccessibleName
                            onPaint: {
                                const ctx = getContext("2d")
                                ctx.reset()
                                ctx.strokeStyle = QentTheme.tokens.neutral53
                                ctx.lineWidth = 2
                                ctx.beginPath()
                                ctx.arc(8, 7, 4.5, Math.PI, 0)
                                ctx.stroke()
                                ctx.fillStyle = QentTheme.tokens.neutral53
                                ctx.fillRect(1.5, 7, 13, 10)
                            }
                        }
                        Rectangle {
                            id: button
                            objectName: "providerAction"
                            visible: row.action === "soon" || row.action === "manage" || row.action === "connect"
                            width: buttonLabel.implicitWidth + (row.action === "manage" ? 40 : 28)
                            height: 30
                            radius: 15
                            color: row.action === "soon" ? QentTheme.tokens.neutral20 : row.action === "manage" ? QentTheme.tokens.neutral17b : QentTheme.tokens.neutral95e
                            opacity: row.action === "soon" || row.actionEnabled || row.actionBusy ? 1 : 0.5
                            Accessible.role: row.action === "soon" ? Accessible.StaticText : Accessible.Button
                            Accessible.name: row.action === "soon" ? row.actionLabel : row.actionAccessibleName
                            Text {
                                visible: row.action === "manage"
                                anchors.left: parent.left
                                anchors.leftMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                text: "✓"
                                color: QentTheme.tokens.green54
                                font.pixelSize: 13
                            }
                            Text {
                                id: buttonLabel
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                visible: !row.actionBusy
                                textFormat: Text.PlainText
                                text: row.actionLabel
                                color: row.action === "connect" ? QentTheme.colors.background : row.action === "manage" ? QentTheme.tokens.green54 : QentTheme.tokens.neutral69d
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                            }
                            OsvaraLoadingIndicator {
                                anchors.centerIn: parent
                                size: 14
                                visible: row.actionBusy
                            }
                            MouseArea {
                                anchors.fill: parent
                                enabled: row.actionEnabled
                                onClicked: row.action === "manage" ? root.disconnectPressed(row.providerId)
                                                                   : root.connectPressed(row.providerId)
                            }
                        }
                    }
                }
            }
        }
    }
}
