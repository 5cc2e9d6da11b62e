pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// The full-screen preview of a message's images: pages (swipe, left and right keys, thumbnails),
// zoom (pinch, wheel, double tap) with panning while zoomed, the position, close, "Save current image", a swipe down to close, and a selection
// mode that saves or shares several images. Made by the image preview it saves and shares through, which deletes it once
// closed.
AppPopup {
    id: dialog
    property var images: []
    property MessageImagePreview preview: null
    property int initialIndex: 0
    property bool busy: false
    property bool selecting: false
    property var selected: []
    property real dragOffset: 0
    readonly property int count: images.length
    readonly property int currentIndex: pager.currentIndex
    readonly property string positionText: selecting ? selected.length + " selected"
                                                     : (currentIndex + 1) + " of " + count
    readonly property color accent: AppTheme.tokens(true).violet68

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
    background: Rectangle {
        color: AppTheme.tokens(true).shade94
        Rectangle {
            objectName: "previewBackdrop"
            anchors.fill: parent
            color: AppTheme.tokens(true).neutral0
            opacity: Math.max(0.25, Math.min(1, 1 - dialog.dragOffset / 260))
        }
        OverlayTapBarrier {}
    }

    function show(i) {
        if (i >= 0 && i < count)
            pager.currentIndex = i
    }
    function isSelected(i) {
        return selected.indexOf(i) >= 0
    }
    function toggleSelecting() {
        selecting = !selecting
        selected = []
    }
    function toggleSelection(i) {
        const next = selected.filter(k => k !== i)
        if (next.length === selected.length)
            next.push(i)
        selected = next
    }
    // The selected sources in ascending index order.
    function selectedImages() {
        return selected.slice().sort((a, b) => a - b).map(i => images[i])
    }
    function saveCurrent() {
        if (count > 0 && dialog.preview)
            dialog.preview.save(dialog, images[currentIndex])
    }
    function saveSelected() {
        if (selected.length > 0 && dialog.preview)
            dialog.preview.saveMany(dialog, selectedImages())
    }
    function shareSelected() {
        if (selected.length > 0 && dialog.preview)
            dialog.preview.shareMany(dialog, selectedImages())
    }

    contentItem: Item {
        focus: true
        Keys.onLeftPressed: dialog.show(dialog.currentIndex - 1)
        Keys.onRightPressed: dialog.show(dialog.currentIndex + 1)

        ListView {
            id: pager
            objectName: "previewPager"
            y: 54 + dialog.dragOffset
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
                readonly property bool atBaseZoom: !zoom.zoomed
                objectName: "previewPage-" + index
                // Another page shown puts this one back at its base zoom.
                readonly property bool current: ListView.isCurrentItem
                onCurrentChanged: if (!current) zoom.reset()
                // A zoomed picture pans instead of paging.
                Binding {
                    target: pager
                    property: "interactive"
                    value: page.atBaseZoom
                    when: page.current
                }
                PictureZoom {
                    id: zoom
                    // Back at the base zoom the picture is centred again.
                    onZoomChanged: if (!zoom.zoomed) {
                        picture.x = 0
                        picture.y = 0
                    }
                }
                width: pager.width
                height: pager.height
                Accessible.role: dialog.selecting ? Accessible.Button : Accessible.Graphic
                Accessible.name: "Image " + (index + 1) + " of " + dialog.count
                Accessible.description: !dialog.selecting ? "Pinch to zoom or swipe to another image"
                                      : dialog.isSelected(index) ? "Double tap to remove from selection"
                                                                 : "Double tap to add to selection"
                Accessible.checkable: dialog.selecting
                Accessible.checked: dialog.selecting && dialog.isSelected(index)
                Accessible.onPressAction: if (dialog.selecting) dialog.toggleSelection(index)

                // Private locators resolve to fresh addresses; a failed page shows the broken picture.
                ResolvedAttachmentImage {
                    id: picture
                    objectName: "previewPicture"
                    width: parent.width
                    height: parent.height
                    scale: zoom.zoom
                    source: page.modelData
                    contain: true
                    Accessible.ignored: true
                    loadingView: Item {
                        anchors.fill: parent
                        BusyIndicator {
                            anchors.centerIn: parent
                            running: true
                        }
                    }
                    fallbackView: Item {
                        anchors.fill: parent
                        Image {
                            anchors.centerIn: parent
                            width: 42
                            height: 42
                            source: "image://osvarachat/broken?z=42&c=" + String(AppTheme.tokens(true).veil54).substring(1) + "&r=" + Screen.devicePixelRatio
                        }
                    }
                }
                DragHandler {
                    objectName: "previewPan"
                    target: picture
                    enabled: zoom.zoomed && !dialog.selecting
                    xAxis.minimum: -(zoom.zoom - 1) * page.width / 2
                    xAxis.maximum: (zoom.zoom - 1) * page.width / 2
                    yAxis.minimum: -(zoom.zoom - 1) * page.height / 2
                    yAxis.maximum: (zoom.zoom - 1) * page.height / 2
                }
                PinchHandler {
                    property real startZoom: 1
                    target: null
                    enabled: !dialog.selecting
                    onActiveChanged: if (active) startZoom = zoom.zoom
                    onActiveScaleChanged: zoom.zoom = startZoom * activeScale
                }
                WheelHandler {
                    target: null
                    enabled: !dialog.selecting
                    onWheel: event => zoom.zoomBy(event.angleDelta.y > 0 ? 1.25 : 0.8)
                }
                TapHandler {
                    enabled: !dialog.selecting
                    onDoubleTapped: zoom.toggleZoom()
                }
                SelectionMark {
                    visible: dialog.selecting
                    anchors.top: parent.top
                    anchors.topMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    selected: dialog.isSelected(page.index)
                }
                TapHandler {
                    enabled: dialog.selecting
                    onTapped: dialog.toggleSelection(page.index)
                }
            }
        }

        // A downward pull of a page at its base zoom; far or fast enough, it closes the preview.
        DragHandler {
            id: pull
            objectName: "previewPull"
            target: null
            xAxis.enabled: false
            property real last: 0
            onActiveChanged: {
                if (active) {
                    last = 0
                    return
                }
                if (dialog.dragOffset > 120 || centroid.velocity.y > 650)
                    dialog.close()
                else
                    dialog.dragOffset = 0
            }
            onTranslationChanged: {
                const delta = translation.y - last
                last = translation.y
                const page = pager.currentItem
                if (delta > 0 && (!page || page.atBaseZoom))
                    dialog.dragOffset += delta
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
                onActivated: dialog.close()
            }
            Text {
                objectName: "previewPosition"
                anchors.left: closeButton.right
                anchors.right: actions.left
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: dialog.positionText
                color: AppTheme.tokens(true).neutral100
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Button {
                    id: selectButton
                    objectName: "previewSelect"
                    visible: dialog.count > 1
                    enabled: !dialog.busy
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    text: dialog.selecting ? "Cancel" : "Select"
                    contentItem: ButtonLabel { button: selectButton }
                    onClicked: dialog.toggleSelecting()
                }
                GalleryIconButton {
                    objectName: "saveCurrentImage"
                    visible: !dialog.selecting
                    label: "Save current image"
                    download: true
                    busy: dialog.busy
                    enabled: !dialog.busy
                    onActivated: dialog.saveCurrent()
                }
            }
        }

        ListView {
            id: thumbnails
            objectName: "previewThumbnails"
            visible: dialog.count > 1
            x: 12
            width: parent.width - 24
            height: 58
            y: parent.height - (dialog.selecting ? 66 : 12) - height
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            model: dialog.count > 1 ? dialog.images : []
            delegate: Rectangle {
                id: thumb
                required property string modelData
                required property int index
                readonly property bool marked: dialog.selecting ? dialog.isSelected(index) : index === dialog.currentIndex
                objectName: "previewThumbnail-" + index
                width: 54
                height: 54
                y: 2
                radius: 10
                color: "transparent"
                border.width: 2
                border.color: marked ? dialog.accent : AppTheme.tokens(true).veil24
                Behavior on border.color { ColorAnimation { duration: 160 } }
                Accessible.role: Accessible.Button
                Accessible.name: "Image thumbnail " + (index + 1) + " of " + dialog.count
                Accessible.checkable: true
                Accessible.checked: marked
                Accessible.description: !dialog.selecting ? "Double tap to show this image"
                                      : dialog.isSelected(index) ? "Double tap to remove from selection"
                                                                 : "Double tap to add to selection"
                Accessible.onPressAction: thumb.activate()

                function activate() {
                    if (dialog.selecting)
                        dialog.toggleSelection(index)
                    else
                        dialog.show(index)
                }

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 4
                    radius: 7
                    color: AppTheme.tokens(true).veil10b
                    clip: true
                    ResolvedAttachmentImage {
                        anchors.fill: parent
                        source: thumb.modelData
                        decodeWidth: 160
                        radius: 7
                        Accessible.ignored: true
                        fallbackView: Item {
                            anchors.fill: parent
                            Text {
                                anchors.centerIn: parent
                                text: "\u{1F5BC}"
                                font.pixelSize: 16
                                color: AppTheme.tokens(true).veil54
                            }
                        }
                    }
                }
                SelectionMark {
                    visible: dialog.selecting
                    compact: true
                    anchors.top: parent.top
                    anchors.topMargin: 4
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    selected: dialog.isSelected(thumb.index)
                }
                TapHandler { onTapped: thumb.activate() }
            }
        }

        Row {
            objectName: "previewSelectionBar"
            visible: dialog.selecting
            x: 12
            y: parent.height - 8 - height
            width: parent.width - 24
            spacing: 10
            Button {
                id: shareButton
                objectName: "shareSelected"
                width: (parent.width - 10) / 2
                enabled: dialog.selected.length > 0 && !dialog.busy
                text: "Share " + dialog.selected.length
                contentItem: ButtonLabel { button: shareButton }
                background: Rectangle { radius: 10; color: "transparent"; border.width: 1; border.color: AppTheme.tokens(true).veil40 }
                onClicked: dialog.shareSelected()
            }
            Button {
                id: saveButton
                objectName: "saveSelected"
                width: (parent.width - 10) / 2
                enabled: dialog.selected.length > 0 && !dialog.busy
                text: "Save " + dialog.selected.length
                contentItem: ButtonLabel { button: saveButton }
                background: Rectangle { radius: 10; color: dialog.accent; opacity: parent.enabled ? 1 : 0.5 }
                onClicked: dialog.saveSelected()
            }
        }
    }

    component ButtonLabel: Text {
        required property Button button
        textFormat: Text.PlainText
        text: button.text
        color: AppTheme.withAlpha(QentTheme.colors.surfaceContent, button.enabled ? 1 : 0.4)
        font.pixelSize: 13
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    component SelectionMark: Rectangle {
        property bool selected: false
        property bool compact: false
        width: compact ? 18 : 26
        height: width
        radius: width / 2
        color: selected ? dialog.accent : AppTheme.tokens(true).shade54
        border.width: 1.5
        border.color: AppTheme.tokens(true).veil70
        Behavior on color { ColorAnimation { duration: 140 } }
        Text {
            anchors.centerIn: parent
            visible: parent.selected
            text: "\u2713"
            color: AppTheme.tokens(true).neutral100
            font.pixelSize: parent.width * 0.52
        }
    }

    component GalleryIconButton: Item {
        id: button
        property string label
        // The download arrow, else the close cross.
        property bool download: false
        property bool busy: false
        signal activated()
        width: 44
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: if (enabled) activated()

        Rectangle { anchors.fill: parent; radius: 22; color: AppTheme.withAlpha(QentTheme.colors.surfaceContent, tap.pressed ? 0.16 : 0.08) }
        Item {
            anchors.centerIn: parent
            width: 18
            height: 18
            visible: !button.busy
            Repeater {
                model: button.download ? [] : [45, -45]
                Rectangle {
                    required property int modelData
                    anchors.centerIn: parent
                    width: 18; height: 2; radius: 1; color: AppTheme.tokens(true).neutral100; rotation: modelData
                }
            }
            Item {
                anchors.fill: parent
                visible: button.download
                Rectangle { x: 8; y: 1; width: 2; height: 11; radius: 1; color: AppTheme.tokens(true).neutral100 }
                Rectangle { x: 4; y: 7; width: 7; height: 2; radius: 1; color: AppTheme.tokens(true).neutral100; rotation: 45 }
                Rectangle { x: 7; y: 7; width: 7; height: 2; radius: 1; color: AppTheme.tokens(true).neutral100; rotation: -45 }
                Rectangle { x: 2; y: 15; width: 14; height: 2; radius: 1; color: AppTheme.tokens(true).neutral100 }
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
