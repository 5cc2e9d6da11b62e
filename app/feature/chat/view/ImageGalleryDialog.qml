import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Chat

// The full-screen preview of a message's images: pages (left and right keys, thumbnails), the
// position, close and "Save current image". Made by MessageImagePreview, which deletes it once closed.
Popup {
    id: dialog
    property var images: []
    property int initialIndex: 0
    property bool busy: false
    readonly property int count: images.length
    readonly property int currentIndex: pager.currentIndex
    readonly property string positionText: (currentIndex + 1) + " of " + count

    objectName: "imageGalleryDialog"
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    T.Overlay.modal: Item {}
    background: Rectangle { objectName: "previewBackdrop"; color: Qt.rgba(0, 0, 0, 0.94) }

    function show(i) {
        if (i >= 0 && i < count)
            pager.currentIndex = i
    }
    function saveCurrent() {
        if (!busy && count > 0)
            MessageImagePreview.save(dialog, images[currentIndex])
    }

    contentItem: Item {
        focus: true
        Keys.onLeftPressed: dialog.show(dialog.currentIndex - 1)
        Keys.onRightPressed: dialog.show(dialog.currentIndex + 1)

        ListView {
            id: pager
            objectName: "previewPager"
            y: 54
            width: parent.width
            height: parent.height - 54 - (dialog.count > 1 ? 82 : 18)
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            preferredHighlightBegin: 0
            preferredHighlightEnd: width
            highlightMoveDuration: 220
            highlightMoveVelocity: -1
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: dialog.images
            currentIndex: dialog.initialIndex
            Component.onCompleted: positionViewAtIndex(dialog.initialIndex, ListView.Beginning)
            delegate: Item {
                id: page
                required property string modelData
                required property int index
                width: pager.width
                height: pager.height
                Accessible.role: Accessible.Graphic
                Accessible.name: "Image " + (index + 1) + " of " + dialog.count
                Accessible.description: "Pinch to zoom or swipe to another image"

                Image {
                    id: picture
                    anchors.centerIn: parent
                    width: parent.width
                    height: parent.height
                    source: page.modelData
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    visible: status !== Image.Error
                    Accessible.ignored: true
                    PinchHandler {
                        minimumScale: 1
                        maximumScale: 4
                        minimumRotation: 0
                        maximumRotation: 0
                    }
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    running: picture.status === Image.Loading
                    visible: running
                    palette.dark: Qt.rgba(1, 1, 1, 0.54)
                }
                Text {
                    anchors.centerIn: parent
                    visible: picture.status === Image.Error
                    text: "\u26A0"
                    color: Qt.rgba(1, 1, 1, 0.54)
                    font.pixelSize: 42
                }
            }
        }

        Item {
            id: topBar
            x: 8
            y: 4
            width: parent.width - 16
            height: 44

            GalleryIconButton {
                id: closeButton
                objectName: "closePreview"
                label: "Close preview"
                glyph: "close"
                onActivated: dialog.close()
            }
            Text {
                objectName: "previewPosition"
                anchors.left: closeButton.right
                anchors.right: saveButton.left
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: dialog.positionText
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            GalleryIconButton {
                id: saveButton
                objectName: "saveCurrentImage"
                anchors.right: parent.right
                label: "Save current image"
                glyph: "download"
                busy: dialog.busy
                enabled: !dialog.busy
                onActivated: dialog.saveCurrent()
            }
        }

        ListView {
            id: thumbnails
            objectName: "previewThumbnails"
            visible: dialog.count > 1
            x: 12
            width: parent.width - 24
            height: 58
            y: parent.height - 12 - height
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            model: dialog.count > 1 ? dialog.images : []
            delegate: Rectangle {
                id: thumb
                required property string modelData
                required property int index
                readonly property bool shown: index === dialog.currentIndex
                objectName: "previewThumbnail-" + index
                width: 54
                height: 54
                y: 2
                radius: 10
                color: "transparent"
                border.width: 2
                border.color: shown ? "#7C5CFF" : Qt.rgba(1, 1, 1, 0.24)
                Behavior on border.color { ColorAnimation { duration: 160 } }
                Accessible.role: Accessible.Button
                Accessible.name: "Image thumbnail " + (index + 1) + " of " + dialog.count
                Accessible.description: "Double tap to show this image"
                Accessible.onPressAction: dialog.show(index)

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 4
                    radius: 7
                    color: Qt.rgba(1, 1, 1, 0.1)
                    clip: true
                    Image {
                        anchors.fill: parent
                        source: thumb.modelData
                        sourceSize.width: 160
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: status === Image.Ready
                    }
                }
                TapHandler { onTapped: dialog.show(thumb.index) }
            }
        }
    }

    component GalleryIconButton: Item {
        id: button
        property string label
        property string glyph
        property bool busy: false
        signal activated()
        width: 44
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: if (enabled) activated()

        Rectangle { anchors.fill: parent; radius: 22; color: Qt.rgba(1, 1, 1, tap.pressed ? 0.16 : 0.08) }
        Item {
            anchors.centerIn: parent
            width: 18
            height: 18
            visible: !button.busy
            Repeater {
                model: button.glyph === "close" ? [45, -45] : []
                Rectangle {
                    required property int modelData
                    anchors.centerIn: parent
                    width: 18; height: 2; radius: 1; color: "white"; rotation: modelData
                }
            }
            Item {
                anchors.fill: parent
                visible: button.glyph === "download"
                Rectangle { x: 8; y: 1; width: 2; height: 11; radius: 1; color: "white" }
                Rectangle { x: 4; y: 7; width: 7; height: 2; radius: 1; color: "white"; rotation: 45 }
                Rectangle { x: 7; y: 7; width: 7; height: 2; radius: 1; color: "white"; rotation: -45 }
                Rectangle { x: 2; y: 15; width: 14; height: 2; radius: 1; color: "white" }
            }
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 17
            height: 17
            running: button.busy
            visible: running
        }
        TapHandler { id: tap; enabled: button.enabled; onTapped: button.activated() }
    }
}
