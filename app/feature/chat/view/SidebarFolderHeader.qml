import QtQuick
import Osvara.Shared

// The header of a folder section: chevron, folder glyph (with its work-icon badge in the regular
// size), the name and count, and the "…" button. A click toggles the folder; a right click or a
// press on "…" asks for the folder's menu at a point of the window.
Item {
    id: header

    property string name
    property string countText
    property bool collapsed: true
    property bool dense: false
    property string badgeGlyph
    property color badgeForeground: QentTheme.tokens.neutral70
    property color badgeBackground: QentTheme.tokens.neutral16b
    readonly property string iconFamily: "lucide"

    signal toggled
    signal menuRequested(point scenePosition)

    implicitHeight: content.implicitHeight + (dense ? 12 : 20)

    Rectangle {
        anchors.fill: parent
        radius: header.dense ? 8 : 14
        color: QentTheme.tokens.neutral100
        opacity: tap.pressed ? 0.03 : (hover.hovered ? 0.02 : 0)
        // Out of the scene while it draws nothing (see ConversationItem).
        visible: opacity > 0
    }
    HoverHandler {
        id: hover
    }
    TapHandler {
        id: tap
        acceptedButtons: Qt.LeftButton
        onTapped: header.toggled()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onPressedChanged: if (pressed) header.menuRequested(point.scenePosition)
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: header.dense ? 8 : 12
        anchors.rightMargin: header.dense ? 5 : 10
        spacing: 0
        Text {
            objectName: "folderChevron"
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue06f"
            font.family: header.iconFamily
            font.pixelSize: header.dense ? 12 : 14
            color: QentTheme.colors.grey1
            rotation: header.collapsed ? 0 : 90
            Behavior on rotation {
                NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
            }
        }
        Item { width: header.dense ? 6 : 8; height: 1 }
        Text {
            visible: header.dense
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue0d7"
            font.family: header.iconFamily
            font.pixelSize: 15
            color: QentTheme.tokens.neutral62b
        }
        Rectangle {
            visible: !header.dense
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 10
            color: QentTheme.tokens.neutral12b
            border.width: 0.5
            border.color: AppTheme.withAlpha(QentTheme.tokens.neutral19h, 0.5)
            Text {
                anchors.centerIn: parent
                text: "\ue0d7"
                font.family: header.iconFamily
                font.pixelSize: 20
                color: QentTheme.tokens.violet81b
            }
            Rectangle {
                objectName: "folderBadge"
                x: parent.width - width + 7.5 - 2
                y: 2 - 7.5
                width: 15
                height: 15
                radius: 7.5
                color: header.badgeBackground
                border.width: 1.4
                border.color: QentTheme.tokens.neutral12b
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: header.badgeGlyph
                    font.family: header.iconFamily
                    font.pixelSize: 9
                    scale: 8.5 / 9
                    color: header.badgeForeground
                }
            }
        }
        Item { width: header.dense ? 7 : 10; height: 1 }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - x - more.width
            Text {
                objectName: "folderName"
                width: parent.width
                text: header.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: header.dense ? "InterDesktop" : AppTheme.text("body").family
                font.pixelSize: header.dense ? 13 : 14
                font.weight: header.dense ? Font.Medium : Font.DemiBold
                color: header.dense ? QentTheme.tokens.neutral77 : QentTheme.tokens.neutral90
            }
            Text {
                objectName: "folderCount"
                visible: !header.dense && header.countText.length > 0
                // A space while there is no count: a text item without a text makes Qt walk the
                // whole list on every move (see ConversationItem).
                textFormat: Text.PlainText
                text: !header.dense && header.countText.length > 0 ? header.countText : " "
                font.family: header.dense ? "InterDesktop" : AppTheme.text("body").family
                font.pixelSize: 11
                color: QentTheme.tokens.neutral48
            }
        }
        // A plain item rather than a control, as the rows' "…" (see ConversationItem).
        Item {
            id: more
            objectName: "folderMore"
            readonly property real padding: header.dense ? 4 : 6
            anchors.verticalCenter: parent.verticalCenter
            width: moreGlyph.implicitWidth + 2 * padding
            height: moreGlyph.implicitHeight + 2 * padding
            Accessible.role: Accessible.Button
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: header.dense ? "transparent" : QentTheme.tokens.veil4
            }
            Text {
                id: moreGlyph
                x: more.padding
                y: more.padding
                text: "\ue0b6"
                font.family: header.iconFamily
                font.pixelSize: 14
                color: QentTheme.tokens.neutral67
            }
            MouseArea {
                anchors.fill: parent
                onPressed: mouse => header.menuRequested(more.mapToItem(null, mouse.x, mouse.y))
            }
        }
    }
}
