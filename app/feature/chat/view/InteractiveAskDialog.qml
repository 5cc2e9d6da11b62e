pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// The ask dialog of the active request: its ask card, or the request's fallback text while there
// is no card to show. A request whose session failed closes the dialog on the next frame.
AppPopup {
    id: dialog
    required property InteractiveInputController interactive
    property bool reducedMotion: false
    property string fallbackText: ""
    // The composer's picker filters: all allowed files, and photos.
    property var fileFilters: []
    property var mediaFilters: []
    property var imageFilters: []
    readonly property AskCardController card: interactive.card
    objectName: "interactiveAskDialog"
    modal: true
    padding: 0
    width: Math.min(620, (parent ? parent.width : 620) - 28)
    height: Math.min(implicitHeight, (parent ? parent.height : 800) * 0.92)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        radius: 20
        color: QentTheme.tokens.neutral9c
        border.width: 1
        border.color: QentTheme.tokens.veil8
        OverlayTapBarrier {}
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: dialog.reducedMotion ? 0 : 180; easing.type: Easing.OutCubic }
    }

    onAboutToShow: {
        if (!dialog.interactive.openAsk())
            Qt.callLater(dialog.close)
    }
    onClosed: dialog.interactive.closeAsk()

    Connections {
        target: dialog.card
        function onCloseRequested() { dialog.close() }
    }

    contentItem: Flickable {
        implicitHeight: body.implicitHeight + 18
        contentHeight: body.implicitHeight + 18
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Item {
            id: body
            y: 8
            width: parent.width
            implicitHeight: cardLoader.active ? cardLoader.implicitHeight : fallback.implicitHeight
            ComponentSlot {
                id: cardLoader
                width: parent.width
                active: dialog.card !== null
                sourceComponent: OsvaraAskCard {
                    width: cardLoader.width
                    card: dialog.card
                    reducedMotion: dialog.reducedMotion
                    onCloseClicked: dialog.close()
                    onPhotosRequested: photoDialog.open()
                    onFilesRequested: fileDialog.open()
                    onCameraRequested: cameraDialog.open()
                }
            }
            Rectangle {
                id: fallback
                objectName: "interactiveFallback"
                visible: !cardLoader.active && dialog.fallbackText.length > 0
                x: 14
                width: parent.width - 28
                implicitHeight: visible ? fallbackLabel.implicitHeight + 24 : 0
                radius: 14
                color: "transparent"
                border.width: 1
                border.color: QentTheme.tokens.veil12b
                Text {
                    id: fallbackLabel
                    x: 12
                    y: 12
                    width: parent.width - 24
                    textFormat: Text.PlainText
                    text: dialog.fallbackText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: QentTheme.tokens.neutral94
                }
            }
        }
    }

    FileDialog {
        id: photoDialog
        title: "Choose photos"
        fileMode: FileDialog.OpenFiles
        nameFilters: dialog.mediaFilters
        onAccepted: if (dialog.card) dialog.card.attachFiles(photoDialog.selectedFiles)
    }
    FileDialog {
        id: cameraDialog
        objectName: "askCameraDialog"
        title: "Take a photo"
        fileMode: FileDialog.OpenFile
        nameFilters: dialog.imageFilters
        onAccepted: if (dialog.card) dialog.card.attachFiles([cameraDialog.selectedFile])
    }
    FileDialog {
        id: fileDialog
        title: "Choose files"
        fileMode: FileDialog.OpenFiles
        nameFilters: dialog.fileFilters
        onAccepted: if (dialog.card) dialog.card.attachFiles(fileDialog.selectedFiles)
    }
}
