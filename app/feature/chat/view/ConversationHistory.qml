pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Osvara.Shared
import Osvara.Chat
import Osvara.Chat.Controller

// The user's work: a section per folder (open or closed, kept across runs), then the work outside
// folders; rows are dragged between sections and carry menus for rename, move and delete. The
// host gives the search text and the presentation (dense in the sidebar, organizer in the pane);
// the rows, search and grouping come from the chat controller's history.
Item {
    id: history
    objectName: "conversationHistory"

    required property ChatControllerBase controller
    property string searchText: ""
    property bool showHeader: false
    property bool organizer: false
    property bool dense: false
    // The sidebar's own history is shown expanded: the folder tip may show there.
    property bool sidebarShown: false
    // The clock of the folder tip's waits (a test's); the real one when null.
    property QtObject tipScheduler: null
    readonly property ConversationHistoryController actions: controller.history
    readonly property ConversationHistoryRows rows: actions ? (organizer ? actions.pane : actions.sidebar) : null
    // A controller without a history shows it loading.
    readonly property int view: rows ? rows.view : HistoryView.Loading
    // The bundled icon font; loading it once registers the family for the rows and menus too.
    readonly property string iconFamily: iconFont.name.length > 0 ? iconFont.name : "lucide"
    // A pull's refresh runs; how far the list is pulled past its top.
    readonly property bool refreshing: actions ? actions.refreshing : false
    readonly property real pulled: list.visible ? Math.max(0, list.originY - list.contentY) : 0
    // The section an accepted drag hovers: a folder id, "unfiled", or empty.
    property string dropSection: ""
    // Where the open menu opened; the flow's next menu opens there too.
    property point menuPoint

    // A row has opened its conversation.
    signal selected
    // "Start new work" of the empty history.
    signal newWorkRequested

    FontLoader {
        id: iconFont
        source: "qrc:/qt/qml/Osvara/Shared/fonts/lucide.ttf"
    }

    Binding {
        when: history.rows !== null
        target: history.rows
        property: "searchText"
        value: history.searchText
    }
    Binding {
        when: history.actions !== null && !history.organizer
        target: history.actions
        property: "sidebarShown"
        value: history.sidebarShown
    }
    // The row the folder tip points at: the first chat outside folders, while its delegate exists.
    property Item folderTipRow: null
    ProductEducationTipAnchor {
        objectName: "folderTipAnchor"
        target: history.folderTipRow
        active: !history.organizer && history.actions !== null && history.actions.folderTipShown
        scrollArea: list
        scheduler: history.tipScheduler
        reducedMotion: history.actions !== null && history.actions.reducedMotion
        title: "Move chats into folders"
        message: "Press and drag a chat into a folder."
        onDismissed: history.actions.dismissFolderTip()
    }

    function openConversationMenu(conversationId: string, at: point) {
        if (!actions)
            return
        menuPoint = at
        show(actions.openConversationMenu(conversationId))
    }
    function openFolderMenu(folderId: string, at: point) {
        if (!actions)
            return
        menuPoint = at
        show(actions.openFolderMenu(folderId))
    }
    function promptCreateFolder() {
        if (actions)
            show(actions.promptCreateFolder())
    }
    // Opens what the history's flow names next.
    function show(step: historyMenuStep) {
        if (step.kind === HistoryMenuStepKind.Menu)
            menu.openAt(menuPoint, step.entries)
        else if (step.kind === HistoryMenuStepKind.Prompt)
            dialog.ask(step.title, step.text, step.value)
        else if (step.kind === HistoryMenuStepKind.Confirmation)
            dialog.confirm(step.title, step.text)
    }
    // A dragged row over an entry of a section (a folder's, or the work outside folders): the
    // section lights up when it would take the row.
    function sectionEntered(drag: DragEvent, folderId: string, inFolder: bool) {
        if (!actions.acceptsDrop(dragFeedback.folderId, folderId, !inFolder)) {
            drag.accepted = false
            return
        }
        dropSection = inFolder ? folderId : "unfiled"
    }
    function sectionExited(folderId: string, inFolder: bool) {
        if (dropSection === (inFolder ? folderId : "unfiled"))
            dropSection = ""
    }
    function sectionDropped(drop: DragEvent, folderId: string, inFolder: bool) {
        dropSection = ""
        if (!actions.acceptsDrop(dragFeedback.folderId, folderId, !inFolder))
            return
        actions.dropConversation(dragFeedback.conversationId, inFolder ? folderId : "")
        drop.accept(Qt.MoveAction)
    }
    SidebarContextMenu {
        id: menu
        iconFamily: history.iconFamily
        onChosen: value => history.show(history.actions.chooseMenuEntry(value))
    }
    SidebarDialog {
        id: dialog
        onSaved: text => history.actions.savePrompt(text)
        onConfirmed: history.actions.confirmPrompt()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "conversationHistoryHeader"
            visible: history.showHeader
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 10
            Layout.leftMargin: history.organizer ? 0 : 14
            Layout.rightMargin: history.organizer ? 0 : 14
            spacing: 8
            Text {
                text: "\ue087"
                font.family: history.iconFamily
                font.pixelSize: 14
                color: QentTheme.colors.grey1
            }
            Text {
                Layout.fillWidth: true
                text: "Recent work"
                font.family: AppTheme.text("body").family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: QentTheme.tokens.neutral77
            }
            AbstractButton {
                objectName: "historyNewFolder"
                padding: 4
                onClicked: history.promptCreateFolder()
                contentItem: Row {
                    spacing: 6
                    Text {
                        text: "\ue0d9"
                        font.family: history.iconFamily
                        font.pixelSize: 14
                        color: QentTheme.tokens.neutral67
                    }
                    Text {
                        text: "New folder"
                        font.family: AppTheme.text("body").family
                        font.pixelSize: 12
                        color: QentTheme.tokens.neutral67
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            OsvaraLoadingIndicator {
                objectName: "conversationHistoryLoading"
                visible: history.view === HistoryView.Loading
                anchors.centerIn: parent
                size: 24
            }

            HistoryRefreshSpinner {
                objectName: "historyRefreshSpinner"
                z: 2
                anchors.horizontalCenter: parent.horizontalCenter
                y: history.refreshing ? 12 : Math.min(history.pulled, 64) - height
                visible: history.view === HistoryView.List && (history.refreshing || history.pulled > 0)
                progress: Math.min(1, history.pulled / 64)
                running: history.refreshing
            }

            ColumnLayout {
                objectName: "conversationHistoryEmpty"
                visible: history.view === HistoryView.NoWork || history.view === HistoryView.NoMatch
                anchors.centerIn: parent
                width: parent.width - 24
                spacing: 0
                Image {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    source: AppTheme.asset("assets/images/pngs/mascot_face.png")
                    sourceSize.width: 88
                    sourceSize.height: 88
                }
                Text {
                    objectName: "conversationHistoryEmptyTitle"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 14
                    textFormat: Text.PlainText
                    text: history.view === HistoryView.NoWork ? "No work yet" : "No matching work"
                    font.family: AppTheme.text("body").family
                    font.pixelSize: 16
                    font.bold: true
                    color: QentTheme.colors.foreground
                }
                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 5
                    textFormat: Text.PlainText
                    text: history.view === HistoryView.NoWork ? "Start something new and it will appear here."
                                                         : "Try a different search."
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.family: AppTheme.text("body").family
                    font.pixelSize: 13
                    color: QentTheme.colors.grey1
                }
                ChatPillButton {
                    objectName: "startNewWorkButton"
                    visible: history.view === HistoryView.NoWork
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    text: "Start new work"
                    filled: true
                    onClicked: history.newWorkRequested()
                }
            }

            ListView {
                id: list
                objectName: "conversationList"
                anchors.fill: parent
                anchors.leftMargin: history.organizer ? 0 : 14
                anchors.rightMargin: history.organizer ? 0 : 14
                visible: history.view === HistoryView.List
                clip: true
                spacing: 0
                reuseItems: true
                // Rows are made only where the list shows them: a letter that brings hundreds of
                // rows back builds or rebinds no row beyond the view, and a scroll step reuses the
                // rows that just left it.
                cacheBuffer: 0
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                model: history.rows
                // The farthest pull past the top in this movement (a touchpad's overshoot); -1 once
                // a drag has let go, so the spring back is not taken for a pull.
                property real pullPeak: 0
                // The next page once the end is within 360 of the view.
                onContentYChanged: {
                    if (pullPeak >= 0 && originY - contentY > pullPeak)
                        pullPeak = originY - contentY
                    if (contentHeight <= 0)
                        return
                    const remaining = contentHeight - height - (contentY - originY)
                    if (remaining <= 360)
                        history.actions.loadMore()
                }
                // Let go after a pull far enough past the top: the list from the server again.
                onMovementStarted: pullPeak = 0
                onDragEnded: {
                    history.actions.releasePull(originY - contentY)
                    pullPeak = -1
                }
                onMovementEnded: {
                    if (pullPeak > 0)
                        history.actions.releasePull(pullPeak)
                    pullPeak = 0
                }

                // One delegate per kind of entry: a reused delegate always shows the kind it was made
                // for, so bringing rows back never makes a folder header inside a row or the reverse.
                delegate: DelegateChooser {
                    role: "kind"

                    DelegateChoice {
                        roleValue: ConversationHistoryRows.FolderKind
                        delegate: Item {
                            id: folderEntry
                            required property string folderId
                            required property string folderName
                            required property string countText
                            required property bool collapsed
                            required property string iconGlyph
                            required property workHistoryIconPresentation icon
                            required property bool lastInSection

                            objectName: "folder-section-" + folderId
                            width: ListView.view.width
                            height: header.height + (lastInSection ? 8 : 0)

                            HistorySectionSlice {
                                anchors.fill: parent
                                frameHeight: header.height
                                inFolder: true
                                firstInSection: true
                                lastInSection: folderEntry.lastInSection
                                dense: history.dense
                                organizer: history.organizer
                                lit: history.dropSection.length > 0 && history.dropSection === folderEntry.folderId
                                onEntered: drag => history.sectionEntered(drag, folderEntry.folderId, true)
                                onExited: history.sectionExited(folderEntry.folderId, true)
                                onDropped: drop => history.sectionDropped(drop, folderEntry.folderId, true)
                            }
                            SidebarFolderHeader {
                                id: header
                                width: parent.width
                                name: folderEntry.folderName
                                countText: folderEntry.countText
                                collapsed: folderEntry.collapsed
                                dense: history.dense
                                badgeGlyph: folderEntry.iconGlyph
                                badgeForeground: folderEntry.icon.foregroundIn(QentTheme.dark)
                                badgeBackground: folderEntry.icon.backgroundIn(QentTheme.dark)
                                onToggled: history.actions.toggleFolder(folderEntry.folderId)
                                onMenuRequested: at => history.openFolderMenu(folderEntry.folderId, at)
                            }
                        }
                    }

                    DelegateChoice {
                        roleValue: ConversationHistoryRows.HintKind
                        delegate: Item {
                            id: hintEntry
                            required property string folderId

                            objectName: "folder-hint-" + folderId
                            width: ListView.view.width
                            height: hint.height + 8

                            HistorySectionSlice {
                                anchors.fill: parent
                                frameHeight: hint.height
                                inFolder: true
                                lastInSection: true
                                dense: history.dense
                                organizer: history.organizer
                                lit: history.dropSection.length > 0 && history.dropSection === hintEntry.folderId
                                onEntered: drag => history.sectionEntered(drag, hintEntry.folderId, true)
                                onExited: history.sectionExited(hintEntry.folderId, true)
                                onDropped: drop => history.sectionDropped(drop, hintEntry.folderId, true)
                            }
                            Row {
                                id: hint
                                objectName: "folderEmptyHint"
                                leftPadding: history.dense ? 27 : 14
                                topPadding: history.dense ? 2 : 4
                                bottomPadding: history.dense ? 8 : 14
                                spacing: 8
                                Text {
                                    text: "\ue078"
                                    font.family: history.iconFamily
                                    font.pixelSize: 14
                                    color: QentTheme.tokens.neutral41
                                }
                                Text {
                                    text: "Drag conversations here"
                                    font.family: AppTheme.text("body").family
                                    font.pixelSize: 12
                                    color: QentTheme.tokens.neutral41
                                }
                            }
                        }
                    }

                    DelegateChoice {
                        roleValue: ConversationHistoryRows.ConversationKind
                        delegate: Item {
                            id: entry
                            required property string conversationId
                            required property string folderId
                            required property bool inFolder
                            required property string title
                            required property string titleBefore
                            required property string titleMatch
                            required property string titleAfter
                            required property string preview
                            required property string age
                            required property bool selected
                            required property bool working
                            required property string iconGlyph
                            required property workHistoryIconPresentation icon
                            required property bool firstInSection
                            required property bool lastInSection

                            readonly property string section: inFolder ? folderId : "unfiled"
                            // The space below the row inside its folder's frame, and the gap below
                            // the folder's section.
                            readonly property real insetBelow: inFolder && lastInSection ? (history.dense ? 4 : 8) : 0
                            readonly property real gapBelow: inFolder && lastInSection ? 8 : 0

                            // Hands its row to the folder tip while it is the tip's row.
                            readonly property bool tipRow: !entry.inFolder && history.actions !== null
                                                           && history.actions.folderTipConversationId === entry.conversationId
                            onTipRowChanged: entry.offerTipRow()
                            Component.onCompleted: entry.offerTipRow()
                            Component.onDestruction: {
                                if (history.folderTipRow === row)
                                    history.folderTipRow = null
                            }
                            ListView.onPooled: {
                                if (history.folderTipRow === row)
                                    history.folderTipRow = null
                            }
                            ListView.onReused: entry.offerTipRow()
                            function offerTipRow() {
                                if (entry.tipRow)
                                    history.folderTipRow = row
                                else if (history.folderTipRow === row)
                                    history.folderTipRow = null
                            }

                            objectName: "conversation-row-" + conversationId
                            width: ListView.view.width
                            height: row.implicitHeight + insetBelow + gapBelow

                            HistorySectionSlice {
                                anchors.fill: parent
                                frameHeight: row.implicitHeight + entry.insetBelow
                                inFolder: entry.inFolder
                                firstInSection: entry.firstInSection
                                lastInSection: entry.lastInSection
                                dense: history.dense
                                organizer: history.organizer
                                lit: history.dropSection.length > 0 && history.dropSection === entry.section
                                onEntered: drag => history.sectionEntered(drag, entry.folderId, entry.inFolder)
                                onExited: history.sectionExited(entry.folderId, entry.inFolder)
                                onDropped: drop => history.sectionDropped(drop, entry.folderId, entry.inFolder)
                            }
                            ConversationItem {
                                id: row
                                x: entry.inFolder ? (history.dense ? 19 : 8) : 0
                                width: parent.width - x - (entry.inFolder && !history.dense ? 8 : 0)
                                height: implicitHeight
                                opacity: dragger.active ? 0.45 : 1
                                title: entry.title
                                titleBefore: entry.titleBefore
                                titleMatch: entry.titleMatch
                                titleAfter: entry.titleAfter
                                preview: entry.preview
                                age: entry.age
                                selected: entry.selected
                                working: entry.working
                                iconGlyph: entry.iconGlyph
                                iconForeground: entry.icon.foregroundIn(QentTheme.dark)
                                iconBackground: entry.icon.backgroundIn(QentTheme.dark)
                                organizer: history.organizer
                                dense: history.dense
                                showDivider: history.organizer && !entry.inFolder && !entry.lastInSection
                                onActivated: {
                                    if (history.actions.openConversation(entry.conversationId))
                                        history.selected()
                                }
                                onMenuRequested: at => history.openConversationMenu(entry.conversationId, at)

                                DragHandler {
                                    id: dragger
                                    objectName: "conversationDragHandler"
                                    target: null
                                    acceptedButtons: Qt.LeftButton
                                    // Starts on the first move past a few pixels of a click's jitter.
                                    dragThreshold: 3
                                    onActiveChanged: {
                                        if (active) {
                                            dragFeedback.start(entry, row, centroid.pressPosition)
                                            if (!entry.inFolder)
                                                history.actions.beginDrag(entry.conversationId)
                                        } else {
                                            const accepted = dragFeedback.finish()
                                            if (!entry.inFolder)
                                                history.actions.endDrag(accepted)
                                        }
                                    }
                                    onCentroidChanged: if (active) dragFeedback.follow(centroid.scenePosition)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // What follows the pointer while a row is dragged: a 260-wide copy of the row that keeps the
    // offset at which the row was grabbed.
    Item {
        id: dragFeedback
        objectName: "conversationDragFeedback"
        property string conversationId
        property string folderId
        property point grab
        property bool dragging: false
        property workHistoryIconPresentation icon

        function start(from: var, row: Item, pressPosition: point) {
            conversationId = from.conversationId
            folderId = from.inFolder ? from.folderId : ""
            copy.title = from.title
            copy.titleBefore = from.title
            copy.titleMatch = ""
            copy.titleAfter = ""
            copy.preview = from.preview
            copy.age = from.age
            copy.selected = from.selected
            copy.working = from.working
            copy.iconGlyph = from.iconGlyph
            icon = from.icon
            height = row.height
            grab = Qt.point(Math.min(pressPosition.x, width), pressPosition.y)
            follow(row.mapToItem(null, pressPosition.x, pressPosition.y))
            dragging = true
        }
        function follow(scenePosition: point) {
            const p = history.mapFromItem(null, scenePosition.x, scenePosition.y)
            x = p.x - grab.x
            y = p.y - grab.y
        }
        function finish(): bool {
            const action = Drag.drop()
            dragging = false
            history.dropSection = ""
            return action === Qt.MoveAction
        }

        width: 260
        visible: dragging
        z: 100
        Drag.active: dragging
        Drag.keys: ["osvara/conversation"]
        Drag.supportedActions: Qt.MoveAction
        Drag.hotSpot.x: grab.x
        Drag.hotSpot.y: grab.y

        ConversationItem {
            id: copy
            anchors.fill: parent
            organizer: history.organizer
            dense: history.dense
            interactive: false
            iconForeground: dragFeedback.icon.foregroundIn(QentTheme.dark)
            iconBackground: dragFeedback.icon.backgroundIn(QentTheme.dark)
        }
    }
}
