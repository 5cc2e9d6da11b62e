pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Store
import Osvara.Shared

// The example prompts in an endless snapping row whose pages the controller turns; each card
// offers to try its prompt. A drag stops the turning until the drag comes to rest.
Column {
    id: root
    objectName: "serviceExampleCarousel"

    required property PromptCarouselController carousel
    property string actionLabel
    property bool busy: false
    property bool actionEnabled: true
    property bool desktop: true
    signal tried(string prompt)

    spacing: 10

    function place() {
        if (pager.width > 0)
            pager.positionViewAtIndex(root.carousel.virtualIndex, ListView.Beginning)
    }

    Connections {
        target: root.carousel
        function onSlideRequested(index: int, durationMs: int) {
            if (root.carousel.reducedMotion || pager.width <= 0) {
                root.place()
                return
            }
            slide.from = pager.contentX
            slide.to = index * pager.width + pager.originX
            slide.duration = durationMs
            slide.restart()
        }
    }

    ListView {
        id: pager
        objectName: "examplePager"
        width: root.width
        height: root.desktop ? 156 : 144
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.DragOverBounds
        interactive: root.carousel.count > 1
        clip: true
        model: root.carousel.pageCount
        onWidthChanged: root.place()
        onCountChanged: root.place()
        onMovementStarted: {
            if (pager.dragging)
                root.carousel.dragStarted()
        }
        onMovementEnded: root.carousel.settled(pager.indexAt(pager.contentX + pager.width / 2, 0))

        NumberAnimation {
            id: slide
            target: pager
            property: "contentX"
            easing.type: Easing.InOutCubic
        }

        delegate: Item {
            id: page
            required property int index
            width: pager.width
            height: pager.height
            Accessible.name: root.carousel.accessibleLabel(page.index)
            // The page follows the scroll: lower, smaller and fainter away from the pager's position.
            readonly property real distance: root.carousel.pageDistance(page.index, pager.contentX - pager.originX,
                                                                        pager.width)

            Rectangle {
                objectName: "examplePage"
                anchors.fill: parent
                scale: root.carousel.pageScale(page.distance)
                opacity: root.carousel.pageOpacity(page.distance)
                transform: Translate { y: root.carousel.pageShift(page.distance) }
                radius: 16
                color: QentTheme.tokens.neutral13b
                border.width: 1
                border.color: QentTheme.tokens.neutral19d
                Text {
                    x: 16
                    y: 14
                    text: "Try an example"
                    color: QentTheme.tokens.neutral57
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "examplePrompt"
                    x: 16
                    y: 38
                    width: parent.width - 32
                    text: root.carousel.promptAt(page.index)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: QentTheme.tokens.neutral95e
                    font.pixelSize: 15
                }
                Button {
                    objectName: root.carousel.actionKey(page.index)
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 12
                    enabled: !root.busy && root.actionEnabled
                    text: root.busy ? "…" : root.actionLabel + " →"
                    onClicked: root.tried(root.carousel.promptAt(page.index))
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        running: root.busy
                        visible: root.busy
                    }
                }
            }
        }
    }

    Row {
        visible: root.carousel.count > 1
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Repeater {
            model: root.carousel.count
            delegate: Rectangle {
                id: dot
                required property int index
                width: dot.index === root.carousel.currentIndex ? 18 : 6
                height: 6
                radius: 3
                color: dot.index === root.carousel.currentIndex ? QentTheme.tokens.violet77c : QentTheme.tokens.neutral26
                Behavior on width {
                    enabled: !root.carousel.reducedMotion
                    NumberAnimation { duration: 180 }
                }
            }
        }
    }
}
