import QtQuick
import QtQuick.Controls.Basic

// One row of the work history: compact (one line, the sidebar) or detailed (icon tile, title,
// preview and age, the history pane), dense or regular. It marks the open conversation, turns a
// spinner while the assistant works in it and highlights the search match in its title. A click
// opens it; a right click or the "…" button asks for its menu at a point of the window.
Item {
    id: item

    property string title
    property string titleBefore
    property string titleMatch
    property string titleAfter
    property string preview
    property string age
    property bool selected: false
    property bool working: false
    property string iconGlyph
    property color iconForeground: "#A9AFBA"
    property color iconBackground: "#24262D"
    property bool organizer: false
    property bool dense: false
    property bool showDivider: false
    property bool interactive: true
    readonly property string iconFamily: "lucide"

    signal activated
    signal menuRequested(point scenePosition)

    readonly property real padTop: dense ? 7 : (organizer ? (preview.length > 0 ? 12 : 9) : 10)
    readonly property real outer: (dense || organizer) ? 0 : 1
    readonly property bool outlined: !dense && !organizer && selected
    readonly property string fontFamily: dense ? "InterDesktop" : ""

    implicitHeight: body.implicitHeight + padTop * 2 + outer * 2

    Rectangle {
        id: frame
        objectName: "conversationRowFrame"
        anchors.fill: parent
        anchors.topMargin: item.outer
        anchors.bottomMargin: item.outer
        radius: item.dense ? 8 : (item.organizer ? 0 : 12)
        color: !item.selected ? "transparent" : (item.dense ? "#2C2B33" : "#1C1E24")
        gradient: item.selected && !item.dense ? selectedGradient : null
        border.width: item.outlined ? 0.5 : 0
        border.color: Qt.rgba(0x3A / 255, 0x3F / 255, 0x4B / 255, 0.5)
        Gradient {
            id: selectedGradient
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#1C1E24" }
            GradientStop { position: 1; color: "#181A20" }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "#FFFFFF"
            opacity: tap.pressed ? 0.05 : (hover.hovered ? 0.03 : 0)
        }
        Rectangle {
            visible: item.showDivider && !item.outlined
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 0.6
            color: "#2B2E35"
        }
    }

    HoverHandler {
        id: hover
        enabled: item.interactive
    }
    TapHandler {
        id: tap
        enabled: item.interactive
        acceptedButtons: Qt.LeftButton
        onTapped: item.activated()
    }
    TapHandler {
        enabled: item.interactive
        acceptedButtons: Qt.RightButton
        onPressedChanged: if (pressed) item.menuRequested(point.scenePosition)
    }

    Row {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: item.dense ? 10 : 12
        anchors.rightMargin: item.dense ? 5 : 8
        spacing: 0

        // The tile of the detailed layout.
        Rectangle {
            objectName: "conversationIconTile"
            visible: item.organizer
            anchors.verticalCenter: parent.verticalCenter
            width: item.preview.length > 0 ? 36 : 32
            height: width
            radius: 11
            color: item.iconBackground
            Text {
                objectName: "conversationIcon"
                anchors.centerIn: parent
                visible: !item.working
                text: item.iconGlyph
                font.family: item.iconFamily
                font.pixelSize: 17
                color: item.iconForeground
            }
            Loader {
                anchors.centerIn: parent
                active: item.working && item.organizer
                sourceComponent: ConversationWorkSpinner {}
            }
        }
        Item {
            visible: item.organizer
            width: 11
            height: 1
        }
        // The work indicator of the compact layout.
        Item {
            objectName: "work-indicator"
            visible: !item.organizer && item.working
            anchors.verticalCenter: parent.verticalCenter
            width: 16 + 8
            height: 16
            Loader {
                active: item.working && !item.organizer
                width: 16
                height: 16
                sourceComponent: ConversationWorkSpinner {
                    objectName: "workSpinner"
                }
            }
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: body.width - x - (more.visible ? more.width + (item.organizer ? 4 : 6) : 0)
            spacing: 4
            Row {
                width: texts.width
                spacing: 0
                Item {
                    id: titleBox
                    width: parent.width - (ageBeside.visible ? ageBeside.width + 8 : 0)
                    height: plainTitle.implicitHeight
                    clip: item.titleMatch.length > 0
                    Text {
                        id: plainTitle
                        objectName: "conversationTitle"
                        visible: item.titleMatch.length === 0
                        width: titleBox.width
                        text: item.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: item.fontFamily
                        font.pixelSize: item.dense ? 13 : 14
                        font.weight: item.dense && !item.selected ? Font.Normal : Font.Medium
                        color: item.selected ? "#E5E7EC" : "#9EA3AE"
                    }
                    Row {
                        visible: item.titleMatch.length > 0
                        Text {
                            id: before
                            width: Math.min(implicitWidth, titleBox.width)
                            text: item.titleBefore
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: plainTitle.font
                            color: plainTitle.color
                        }
                        Rectangle {
                            objectName: "conversationTitleMatch"
                            width: Math.min(matchText.implicitWidth, Math.max(0, titleBox.width - before.width))
                            height: matchText.implicitHeight
                            radius: 3
                            color: item.selected ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(0x6D / 255, 0x5D / 255, 0xF6 / 255, 0.2)
                            clip: true
                            Text {
                                id: matchText
                                objectName: "conversationTitleMatchText"
                                text: item.titleMatch
                                textFormat: Text.PlainText
                                font.family: plainTitle.font.family
                                font.pixelSize: plainTitle.font.pixelSize
                                font.weight: item.dense ? Font.DemiBold : Font.Bold
                                color: item.selected ? "#FFFFFF" : "#F5F7FA"
                            }
                        }
                        Text {
                            width: Math.max(0, titleBox.width - before.width - matchText.implicitWidth)
                            text: item.titleAfter
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: plainTitle.font
                            color: plainTitle.color
                        }
                    }
                }
                Text {
                    id: ageBeside
                    objectName: "conversationAge"
                    visible: item.organizer && item.preview.length === 0 && item.age.length > 0
                    anchors.verticalCenter: titleBox.verticalCenter
                    text: item.age
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: "#6F7580"
                }
            }
            Row {
                visible: item.organizer && item.preview.length > 0
                width: texts.width
                Text {
                    objectName: "conversationPreview"
                    width: parent.width - (ageBelow.visible ? ageBelow.width + 8 : 0)
                    text: item.preview
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12
                    color: "#858B96"
                }
                Item {
                    visible: ageBelow.visible
                    width: 8
                    height: 1
                }
                Text {
                    id: ageBelow
                    objectName: "conversationAge"
                    visible: item.age.length > 0
                    text: item.age
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: "#6F7580"
                }
            }
        }
        Item {
            visible: more.visible
            width: item.organizer ? 4 : 6
            height: 1
        }
        AbstractButton {
            id: more
            objectName: "conversationMore"
            visible: item.organizer || item.selected
            anchors.verticalCenter: parent.verticalCenter
            width: item.dense ? 26 : 34
            height: width
            hoverEnabled: item.interactive
            enabled: item.interactive
            onPressed: item.menuRequested(mapToItem(null, width, 0))
            background: Rectangle {
                radius: 6
                color: more.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
            }
            contentItem: Text {
                text: "\ue0b6"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: item.iconFamily
                font.pixelSize: item.dense ? 15 : 17
                color: item.selected ? "#D7D3FF" : "#9298A3"
            }
        }
    }
}
