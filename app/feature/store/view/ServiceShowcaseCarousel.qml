pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Store
import Osvara.Shared

// "See the result": one card per showcase item (its prompt, the image or video, and the try
// button), a page at a time, with dots for two items or more.
Column {
    id: root
    objectName: "serviceShowcaseCarousel"

    property var items: []
    property string actionLabel
    property bool actionEnabled: true
    property bool desktop: true
    property int current: 0
    signal tried(string prompt)

    spacing: 10
    visible: root.items.length > 0

    Text {
        text: "See the result"
        color: QentTheme.tokens.neutral95e
        font.pixelSize: 17
        font.weight: Font.DemiBold
    }
    ListView {
        id: pager
        width: root.width
        height: root.desktop ? 310 : 285
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        clip: true
        interactive: root.items.length > 1
        model: root.items
        onCurrentIndexChanged: root.current = pager.currentIndex
        delegate: Rectangle {
            id: card
            required property var modelData
            width: pager.width
            height: pager.height
            radius: 16
            color: QentTheme.tokens.neutral13b
            border.width: 1
            border.color: QentTheme.tokens.neutral19d
            Text {
                id: prompt
                x: 16
                y: 14
                width: parent.width - 32
                text: card.modelData.prompt
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: QentTheme.tokens.neutral95e
                font.pixelSize: 14
            }
            Item {
                id: media
                x: 16
                anchors.top: prompt.bottom
                anchors.topMargin: 10
                anchors.bottom: footer.top
                anchors.bottomMargin: 8
                width: parent.width - 32
                Loader {
                    anchors.fill: parent
                    active: card.modelData.mediaType === "video"
                    sourceComponent: ShowcaseVideo {
                        address: card.modelData.mediaUrl
                    }
                }
                StorePicture {
                    id: image
                    anchors.fill: parent
                    visible: card.modelData.mediaType !== "video"
                    address: card.modelData.mediaType !== "video" ? card.modelData.mediaUrl : ""
                    fillMode: Image.PreserveAspectFit
                }
                Text {
                    anchors.centerIn: parent
                    visible: card.modelData.mediaType !== "video" && image.failed
                    text: "🖼"
                    color: QentTheme.tokens.neutral57
                    font.pixelSize: 28
                }
            }
            Item {
                id: footer
                x: 16
                width: parent.width - 32
                height: 36
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Expected result"
                    color: QentTheme.tokens.neutral57
                    font.pixelSize: 12
                }
                Button {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    enabled: root.actionEnabled
                    text: root.actionLabel
                    onClicked: root.tried(card.modelData.prompt)
                }
            }
        }
    }
    Row {
        visible: root.items.length > 1
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Repeater {
            model: root.items.length
            delegate: Rectangle {
                id: dot
                required property int index
                width: dot.index === root.current ? 18 : 6
                height: 6
                radius: 3
                color: dot.index === root.current ? QentTheme.tokens.violet77c : QentTheme.tokens.neutral26
            }
        }
    }
}
