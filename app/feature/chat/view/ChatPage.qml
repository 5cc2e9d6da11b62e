import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared
import Osvara.Chat.Controller

// The chat page of the signed-in workspace: the open conversation with its header (history
// toggle, credits, "New work"), its timeline, its approvals and the composer. It only binds to its
// controller. Its components are left unbound: the footer layout builds them in its own file.
Page {
    id: page
    objectName: "chatPage"

    required property ChatControllerBase controller
    // The images of every answer and attachment on the page open in the controller's preview.
    AttachmentServices.imagePreview: controller.imagePreview
    // What the shell gives the page: the route's arguments (or none), whether the chat is the shown
    // destination, the space kept free at the bottom, and the work surface's history toggle.
    property var chatRouteArgs: null
    property bool isCurrentDestination: true
    property real contentBottomInset: 0
    property Action historyToggleAction: null
    readonly property chatUiState ui: controller.state
    readonly property ChatPageController behaviour: controller.page
    readonly property var tone: QentTheme.colors
    readonly property bool dark: QentTheme.dark
    readonly property color accent: dark ? tone.primaryAccent : tone.secondary
    readonly property bool cron: behaviour.cronConversation

    // A page made ahead of its first showing is held: it opens once it is no longer held.
    property bool held: false
    property bool opened: false
    // Whether the held page has been drawn ahead by its shell and hidden again, if the shell does so.
    property bool drawnAhead: true

    function openOnce() {
        if (page.opened || page.held)
            return
        page.opened = true
        page.controller.viewOpened()
        page.behaviour.open(page.chatRouteArgs, page.isCurrentDestination)
    }
    Component.onCompleted: page.openOnce()
    onHeldChanged: page.openOnce()
    Component.onDestruction: {
        if (page.opened)
            page.behaviour.close()
    }
    onChatRouteArgsChanged: {
        if (page.opened)
            page.behaviour.setRoute(page.chatRouteArgs)
    }
    onIsCurrentDestinationChanged: {
        if (page.opened)
            page.behaviour.setVisible(page.isCurrentDestination)
    }

    // While held, an empty answer view takes the Markdown engine's warm-up (one block of every kind
    // made off screen), so the first open finds the block views and their fonts loaded.
    Loader {
        active: page.held
        visible: false
        sourceComponent: MarkdownRenderer {
            width: 320
        }
    }

    // While held, the page also makes one row of every kind over the frames that follow and has the
    // window draw it once outside its area, then drops it: the first open finds the rows' types made,
    // their fonts loaded, their glyphs in the window's glyph cache and their materials' pipelines built.
    property int warmRows: 0
    Loader {
        id: rowsWarmUp
        // The held page is hidden, so the rows stand in the window's content, left of its area.
        parent: page.Window.window ? page.Window.window.contentItem : null
        x: -width - 64
        active: page.held && page.warmRows === 0
        asynchronous: true
        visible: status === Loader.Ready
        enabled: false
        sourceComponent: ChatRowsWarmUp {
            controller: page.controller
        }
        // The rows go once a frame synced after they were made has been swapped (the first swap
        // may close a frame synced before, so the second one counts), their faces have been drawn
        // and the page itself has been drawn ahead and hidden again.
        property int swaps: 0
        Connections {
            target: rowsWarmUp.status === Loader.Ready ? page.Window.window : null
            function onFrameSwapped() {
                rowsWarmUp.swaps += 1
                if (rowsWarmUp.swaps === 1) {
                    page.Window.window.update()
                    return
                }
                const rows = rowsWarmUp.item as ChatRowsWarmUp
                if (rowsWarmUp.swaps >= 2 && rows.facesDrawn && page.drawnAhead && !page.visible)
                    page.warmRows = rows.rows
            }
        }
    }

    // The rows drawn into a small texture too, as the composer's frosted backdrop draws the list:
    // their pipelines for a texture's pass are built as well.
    ShaderEffectSource {
        objectName: "chatRowsWarmUpTexture"
        parent: rowsWarmUp.parent
        x: rowsWarmUp.x - width - 64
        width: 64
        height: 64
        visible: rowsWarmUp.visible
        readonly property ChatRowsWarmUp rows: rowsWarmUp.item as ChatRowsWarmUp
        sourceItem: rows
        textureSize: rows ? Qt.size(Math.max(1, Math.ceil(rows.width / 6)), Math.max(1, Math.ceil(rows.height / 6)))
                          : Qt.size(1, 1)
        live: true
    }

    AttachmentDialogBridge {
        id: dialogs
        onSaveFileRequested: (title, proposedLocation) => {
            saveDialog.title = title.length > 0 ? title : "Save attachment"
            saveDialog.selectedFile = proposedLocation
            saveDialog.open()
        }
        onFolderRequested: folderDialog.open()
    }

    // The previews of the page's attachments: a text file's page, or the dialog of a file that
    // cannot be previewed here.
    AttachmentPreviewHost { id: previews }
    AttachmentTextPreviewPage { host: previews }
    AttachmentUnsupportedDialog { host: previews }

    FileDialog {
        id: attachDialog
        objectName: "attachDialog"
        title: "Attach files"
        fileMode: FileDialog.OpenFiles
        nameFilters: page.controller.composer.state.fileFilters
        onAccepted: page.controller.composer.attachFiles(attachDialog.selectedFiles)
    }
    FileDialog {
        id: mediaDialog
        objectName: "mediaDialog"
        title: "Attach photos and videos"
        fileMode: FileDialog.OpenFiles
        nameFilters: page.controller.composer.state.mediaFilters
        onAccepted: page.controller.composer.attachFiles(mediaDialog.selectedFiles)
    }
    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Save"
        onAccepted: dialogs.chosen(saveDialog.selectedFile)
        onRejected: dialogs.dismissed()
    }
    FolderDialog {
        id: folderDialog
        title: "Choose a folder"
        onAccepted: dialogs.chosen(folderDialog.selectedFolder)
        onRejected: dialogs.dismissed()
    }

    AgentRatingDialog {
        id: ratingDialog
        objectName: "ratingDialog"
        anchors.centerIn: parent
        packId: page.behaviour.ratingPackId
        onFinished: rating => page.behaviour.finishRating(rating)
    }

    InteractiveAskDialog {
        id: askDialog
        interactive: page.controller.interactive
        reducedMotion: page.behaviour.reducedMotion
        fileFilters: page.controller.composer.state.fileFilters
        mediaFilters: page.controller.composer.state.mediaFilters
        imageFilters: page.controller.composer.state.imageFilters
    }

    background: Rectangle {
        color: page.tone.background
    }

    // Keys that reach the page from its focused controls (Escape, Back); the controller decides
    // which it takes.
    Keys.onPressed: event => event.accepted = page.behaviour.keyPressed(event.key, event.isAutoRepeat)

    // A press anywhere on the page counts as the user having touched it.
    TapHandler {
        acceptedButtons: Qt.AllButtons
        gesturePolicy: TapHandler.DragThreshold
        onPressedChanged: if (pressed) page.behaviour.userTouched()
    }

    // The actions on a pressed user message, over the blurred page, with their dialog and sheet.
    MessageActionsOverlay {
        anchors.fill: parent
        actions: page.behaviour.messageActions
        backdrop: pageContent
        reducedMotion: page.behaviour.reducedMotion
    }
    DeleteMessageConfirmDialog {
        shown: page.behaviour.messageActions.confirmingDelete
        onAnswered: confirmed => page.behaviour.messageActions.answerDelete(confirmed)
    }
    SelectTextSheet {
        shown: page.behaviour.messageActions.selectSheetOpen
        text: page.behaviour.messageActions.selectSheetText
        onDismissed: page.behaviour.messageActions.closeSelectSheet()
    }

    RowLayout {
        id: pageContent
        anchors.fill: parent
        anchors.bottomMargin: page.contentBottomInset
        spacing: 0

        // The open conversation.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // The header lays itself out: as a layout nested in the column it would be placed again
            // only when its own size changes, not when a child of it shows or hides at the same size.
            Item {
                Layout.fillWidth: true
                implicitWidth: header.implicitWidth + 32
                implicitHeight: header.implicitHeight + 32
                RowLayout {
                    id: header
                    objectName: "chatHeader"
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10
                    ChatPillButton {
                        objectName: "historyToggle"
                        visible: page.historyToggleAction !== null
                        action: page.historyToggleAction
                        text: page.historyToggleAction ? page.historyToggleAction.text : ""
                    }
                    ModelPicker {
                        strength: page.controller.composer ? page.controller.composer.modelStrength : null
                        visible: strength !== null
                    }
                    Rectangle {
                        width: 8
                        height: 8
                        radius: 4
                        color: page.ui.connected ? QentTheme.tokens.green49 : QentTheme.tokens.orange53
                    }
                    Text {
                        objectName: "statusLine"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: page.ui.statusLine.length > 0 ? page.ui.statusLine
                                                            : (page.ui.conversationId.length > 0 ? "Ready" : "Start a new conversation")
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: page.tone.grey1
                    }
                    Rectangle {
                        objectName: "creditChip"
                        implicitHeight: 38
                        implicitWidth: Math.max(76, credits.implicitWidth + 28)
                        radius: 19
                        color: "transparent"
                        // The turning ring: one turn every 4.2 s for as long as the page lives.
                        GlowingBorder {
                            objectName: "creditGlow"
                            anchors.fill: parent
                            active: true
                            borderRadius: 22
                            strokeWidth: 1
                            colors: [QentTheme.tokens.violet70Alpha32, QentTheme.tokens.violet76Alpha24,
                                     QentTheme.tokens.violet70Alpha0, QentTheme.tokens.violet70Alpha0,
                                     QentTheme.tokens.violet70Alpha32]
                            NumberAnimation on progress {
                                running: !page.behaviour.reducedMotion
                                from: 0
                                to: 1
                                loops: Animation.Infinite
                                duration: 4200
                            }
                        }
                        OsvaraCreditAmount {
                            id: credits
                            anchors.centerIn: parent
                            amount: page.behaviour.balanceCredits
                            iconSize: 19
                            gap: 7
                        }
                    }
                    ChatPillButton {
                        objectName: "newWorkButton"
                        visible: !page.cron && page.ui.hasMessages
                        text: "New work"
                        Accessible.name: "New work"
                        onClicked: page.controller.newConversation()
                    }
                }
            }

            // The timeline with the footer floating over its end: the list keeps its last rows
            // clear of the footer's height and fades out beneath it.
            FloatingFooterLayout {
                id: conversationBody
                objectName: "conversationBody"
                Layout.fillWidth: true
                Layout.fillHeight: true
                body: Component {
                    ChatMessages {
                        property real footerHeight: 0
                        controller: page.controller
                        reducedMotion: page.behaviour.reducedMotion
                        bottomInset: footerHeight
                    }
                }
                footer: Component {
                    ChatFooter {
                        controller: page.controller
                        cron: page.cron
                        shown: page.isCurrentDestination && page.visible
                        backdrop: conversationBody.bodyItem
                        backdropTop: conversationBody.height - conversationBody.footerHeight
                        onAskRequested: askDialog.open()
                        onAttachRequested: attachDialog.open()
                        onMediaRequested: mediaDialog.open()
                    }
                }
            }
        }
    }
}
