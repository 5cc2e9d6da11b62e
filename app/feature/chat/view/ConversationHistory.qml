pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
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
    readonly property ConversationHistoryController actions: controller.history
    readonly property ConversationHistoryRows rows: actions ? (organizer ? actions.pane : actions.sidebar) : null
    // "list", "loading", "noWork" or "noMatch"; a controller without a history shows it loading.
    readonly property string view: rows ? rows.view : "loading"
    // The bundled icon font; loading it once registers the family for the rows and menus too.
    readonly property string iconFamily: iconFont.name.length > 0 ? iconFont.name : "lucide"
    // A pull's refresh runs; how far the list is pulled past its top.
    readonly property bool refreshing: actions ? actions.refreshing : false
    readonly property real pulled: list.visible ? Math.max(0, list.originY - list.contentY) : 0
    // The section an accepted drag hovers: a folder id, "unfiled", or empty.
    property string dropSection: ""
    // What the open menu or dialog acts on.
    property string targetConversationId: ""
    property string targetFolderId: ""
    property string pendingAction: ""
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

    function openConversationMenu(conversationId: string, at: point) {
        if (!actions)
            return
        targetConversationId = conversationId
        pendingAction = "conversation"
        menuPoint = at
        menu.openAt(at, actions.conversationActions(conversationId))
    }
    function openFolderMenu(folderId: string, at: point) {
        if (!actions)
            return
        targetFolderId = folderId
        pendingAction = "folder"
        menuPoint = at
        menu.openAt(at, actions.folderActions(folderId))
    }
    function promptCreateFolder() {
        pendingAction = "createFolder"
        dialog.ask("Create folder", "Folder name", "")
    }
    function menuChosen(value: string) {
        if (pendingAction === "conversation") {
            if (value === "move") {
                pendingAction = "move"
                menu.openAt(menuPoint, actions.moveTargets(targetConversationId))
            } else if (value === "rename") {
                pendingAction = "renameConversation"
                dialog.ask("Rename conversation", "Conversation name", actions.conversationName(targetConversationId))
            } else if (value === "delete") {
                pendingAction = "deleteConversation"
                dialog.confirm("Delete conversation?", "This conversation will be removed permanently.")
            }
        } else if (pendingAction === "move") {
            actions.moveConversationByMenu(targetConversationId, value)
        } else if (pendingAction === "folder") {
            if (value === "new") {
                actions.startConversationInFolder(targetFolderId)
            } else if (value === "rename") {
                pendingAction = "renameFolder"
                dialog.ask("Rename folder", "Folder name", actions.folderName(targetFolderId))
            } else if (value === "delete") {
                pendingAction = "deleteFolder"
                dialog.confirm("Delete folder?", "Work in it will move outside folders.")
            }
        }
    }

    SidebarContextMenu {
        id: menu
        iconFamily: history.iconFamily
        onChosen: value => history.menuChosen(value)
    }
    SidebarDialog {
        id: dialog
        onSaved: text => {
            if (history.pendingAction === "renameConversation")
                history.actions.renameConversation(history.targetConversationId, text)
            else if (history.pendingAction === "renameFolder")
                history.actions.renameFolder(history.targetFolderId, text)
            else if (history.pendingAction === "createFolder")
                history.actions.createFolder(text)
        }
        onConfirmed: {
            if (history.pendingAction === "deleteConversation")
                history.actions.deleteConversation(history.targetConversationId)
            else if (history.pendingAction === "deleteFolder")
                history.actions.deleteFolder(history.targetFolderId)
        }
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
                color: "#8E939C"
            }
            Text {
                Layout.fillWidth: true
                text: "Recent work"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "#BFC1C8"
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
                        color: "#9FA8B8"
                    }
                    Text {
                        text: "New folder"
                        font.pixelSize: 12
                        color: "#9FA8B8"
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            OsvaraLoadingIndicator {
                objectName: "conversationHistoryLoading"
                visible: history.view === "loading"
                anchors.centerIn: parent
                size: 24
            }

            HistoryRefreshSpinner {
                objectName: "historyRefreshSpinner"
                z: 2
                anchors.horizontalCenter: parent.horizontalCenter
                y: history.refreshing ? 12 : Math.min(history.pulled, 64) - height
                visible: history.view === "list" && (history.refreshing || history.pulled > 0)
                progress: Math.min(1, history.pulled / 64)
                running: history.refreshing
            }

            ColumnLayout {
                objectName: "conversationHistoryEmpty"
                visible: history.view === "noWork" || history.view === "noMatch"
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
                    text: history.view === "noWork" ? "No work yet" : "No matching work"
                    font.pixelSize: 16
                    font.bold: true
                    color: QentTheme.colors.foreground
                }
                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 5
                    text: history.view === "noWork" ? "Start something new and it will appear here."
                                                         : "Try a different search."
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: QentTheme.colors.grey1
                }
                ChatPillButton {
                    objectName: "startNewWorkButton"
                    visible: history.view === "noWork"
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
                visible: history.view === "list"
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

                delegate: Item {
                    id: entry
                    required property int index
                    required property string rowKey
                    required property int kind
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
                    required property color iconForeground
                    required property color iconBackground
                    required property string folderName
                    required property string countText
                    required property bool collapsed
                    required property bool firstInSection
                    required property bool lastInSection

                    readonly property bool isFolder: kind === ConversationHistoryRows.FolderKind
                    readonly property bool isHint: kind === ConversationHistoryRows.HintKind
                    readonly property bool isRow: kind === ConversationHistoryRows.ConversationKind
                    readonly property string section: inFolder ? folderId : "unfiled"
                    readonly property bool lit: history.dropSection.length > 0 && history.dropSection === section
                    readonly property real gapBelow: inFolder && lastInSection ? 8 : 0

                    objectName: isRow ? "conversation-row-" + conversationId
                                      : (isFolder ? "folder-section-" + folderId : "folder-hint-" + folderId)
                    width: ListView.view.width
                    height: content.height + gapBelow

                    // The frame draws something: a folder outside the dense sidebar, the card of
                    // the pane, or a section lit under a drag.
                    readonly property bool framed: inFolder ? (lit || !history.dense) : (history.organizer || lit)

                    // This row's slice of its section's frame: one rounded shape across the rows.
                    Item {
                        visible: entry.framed || fade.running
                        anchors.left: parent.left
                        anchors.right: parent.right
                        height: content.height
                        clip: true
                        Rectangle {
                            objectName: "sectionFrame"
                            readonly property bool card: !entry.inFolder && history.organizer
                            x: 0
                            width: parent.width
                            y: entry.firstInSection ? 0 : -30
                            height: parent.height + (entry.firstInSection ? 0 : 30) + (entry.lastInSection ? 0 : 30)
                            radius: entry.inFolder ? (history.dense ? 8 : 14) : (card ? 14 : 10)
                            color: entry.inFolder ? (entry.lit ? "#15171C" : (history.dense ? "transparent" : "#121418"))
                                                  : (card ? "#1B1D22" : "transparent")
                            border.width: entry.inFolder ? (history.dense ? 0 : 0.5)
                                                         : (entry.lit ? 0.8 : (card ? 0.7 : 0))
                            border.color: entry.inFolder
                                          ? (entry.lit ? Qt.rgba(0x3A / 255, 0x3F / 255, 0x4B / 255, 0.4)
                                                       : Qt.rgba(0x25 / 255, 0x28 / 255, 0x30 / 255, 0.3))
                                          : (entry.lit ? "#46506A" : Qt.rgba(0x30 / 255, 0x33 / 255, 0x3A / 255, 0.72))
                            Behavior on color {
                                ColorAnimation { id: fade; duration: 150; easing.type: Easing.OutCubic }
                            }
                        }
                    }

                    DropArea {
                        anchors.fill: parent
                        keys: ["osvara/conversation"]
                        onEntered: drag => {
                            const source = dragFeedback
                            if (!history.actions.acceptsDrop(source.folderId, entry.folderId, !entry.inFolder)) {
                                drag.accepted = false
                                return
                            }
                            history.dropSection = entry.section
                        }
                        onExited: if (history.dropSection === entry.section) history.dropSection = ""
                        onDropped: drop => {
                            history.dropSection = ""
                            if (!history.actions.acceptsDrop(dragFeedback.folderId, entry.folderId, !entry.inFolder))
                                return
                            history.actions.dropConversation(dragFeedback.conversationId,
                                                             entry.inFolder ? entry.folderId : "")
                            drop.accept(Qt.MoveAction)
                        }
                    }

                    // Each kind's content is made the first time this delegate shows that kind and
                    // kept, hidden, for the rows it shows later (a folder header made for every
                    // row would keep texts without a text, see ConversationItem), so reusing a
                    // delegate rarely builds anything.
                    onIsFolderChanged: if (isFolder) headerSlot.model = 1
                    onIsHintChanged: if (isHint) hintSlot.model = 1
                    onIsRowChanged: if (isRow) rowSlot.model = 1
                    Component.onCompleted: {
                        if (isFolder)
                            headerSlot.model = 1
                        if (isHint)
                            hintSlot.model = 1
                        if (isRow)
                            rowSlot.model = 1
                    }

                    Column {
                        id: content
                        width: parent.width

                        Repeater {
                            id: headerSlot
                            model: 0
                            delegate: SidebarFolderHeader {
                                visible: entry.isFolder
                                width: content.width
                                name: entry.folderName
                                countText: entry.countText
                                collapsed: entry.collapsed
                                dense: history.dense
                                badgeGlyph: entry.iconGlyph
                                badgeForeground: entry.iconForeground
                                badgeBackground: entry.iconBackground
                                onToggled: history.actions.toggleFolder(entry.folderId)
                                onMenuRequested: at => history.openFolderMenu(entry.folderId, at)
                            }
                        }

                        Repeater {
                            id: hintSlot
                            model: 0
                            delegate: Row {
                                objectName: "folderEmptyHint"
                                visible: entry.isHint
                                leftPadding: history.dense ? 27 : 14
                                topPadding: history.dense ? 2 : 4
                                bottomPadding: history.dense ? 8 : 14
                                spacing: 8
                                Text {
                                    text: "\ue078"
                                    font.family: history.iconFamily
                                    font.pixelSize: 14
                                    color: "#5C6575"
                                }
                                Text {
                                    text: "Drag conversations here"
                                    font.pixelSize: 12
                                    color: "#5C6575"
                                }
                            }
                        }

                        Repeater {
                            id: rowSlot
                            model: 0
                            delegate: Item {
                                visible: entry.isRow
                                width: content.width
                                height: row.implicitHeight + row.anchors.bottomMargin
                                ConversationItem {
                                    id: row
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.top: parent.top
                                    anchors.leftMargin: entry.inFolder ? (history.dense ? 19 : 8) : 0
                                    anchors.rightMargin: entry.inFolder && !history.dense ? 8 : 0
                                    anchors.bottomMargin: entry.inFolder && entry.lastInSection ? (history.dense ? 4 : 8) : 0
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
                                    iconForeground: entry.iconForeground
                                    iconBackground: entry.iconBackground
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
            copy.iconForeground = from.iconForeground
            copy.iconBackground = from.iconBackground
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
        }
    }
}
