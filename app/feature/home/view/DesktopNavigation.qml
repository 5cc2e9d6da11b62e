pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Home

// The sidebar: the header with its toggle, "New work", the four destinations, and (expanded) the
// recent work with its search and the account button; narrowed to an icon rail when not expanded.
Rectangle {
    id: nav
    objectName: "desktopNavigation"

    required property MainShellController controller
    property bool expanded: true
    property bool toggleEnabled: true
    property bool searchOpen: false
    readonly property mainShellUiState ui: controller.state
    readonly property var tone: QentTheme.colors
    readonly property color accent: QentTheme.dark ? tone.primaryAccent : tone.secondary
    readonly property real iconColumn: expanded ? 36 : 48
    readonly property string searchText: searchField.text.trim()

    signal toggleRequested
    signal accountRequested
    signal newFolderRequested

    // Opens and focuses the work search; the rail has none.
    function focusWorkSearch() {
        if (!nav.expanded)
            return
        nav.searchOpen = true
        Qt.callLater(() => searchField.forceActiveFocus())
    }

    color: tone.surfaceBackground
    clip: true

    component SidebarButton: AbstractButton {
        id: button
        property string glyph: ""
        property string label: ""
        property bool current: false
        property real rowHeight: 34
        // Whether the label is cut (always in the rail, where it is not drawn): only then the
        // tooltip tells it.
        property bool labelCut: true
        hoverEnabled: true
        implicitHeight: rowHeight
        Layout.fillWidth: true
        AppToolTip {
            objectName: "sidebarButtonTip"
            visible: button.hovered && button.label.length > 0 && button.labelCut
            text: button.label
            delay: 600
        }
        background: Rectangle {
            radius: 8
            color: button.current ? Qt.rgba(nav.accent.r, nav.accent.g, nav.accent.b, 0.16)
                                  : (button.hovered ? QentTheme.tokens.neutral52Alpha10 : "transparent")
        }
        contentItem: RowLayout {
            spacing: 4
            SidebarIcon {
                Layout.preferredWidth: nav.iconColumn
                glyph: button.glyph
                color: button.current ? nav.accent : nav.tone.grey1
            }
            Text {
                visible: nav.expanded
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: button.label
                elide: Text.ElideRight
                onTruncatedChanged: button.labelCut = !visible || truncated
                onVisibleChanged: button.labelCut = !visible || truncated
                Component.onCompleted: button.labelCut = !visible || truncated
                font.pixelSize: 14
                font.weight: button.current ? Font.Medium : Font.Normal
                color: button.current ? nav.tone.foreground : nav.tone.grey1
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            spacing: 8
            Image {
                objectName: "desktop-osvara-mascot"
                visible: nav.expanded
                Layout.leftMargin: 6
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                source: AppTheme.asset("assets/images/pngs/mascot_face.png")
                sourceSize.width: 60
                sourceSize.height: 60
            }
            Text {
                visible: nav.expanded
                text: "Osvara"
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: nav.tone.foreground
            }
            Item {
                visible: nav.expanded
                Layout.fillWidth: true
            }
            AbstractButton {
                id: toggle
                objectName: "desktop-sidebar-toggle"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: !nav.expanded
                Layout.preferredWidth: 36
                Layout.preferredHeight: 32
                enabled: nav.toggleEnabled
                hoverEnabled: true
                AppToolTip {
                    visible: toggle.hovered
                    text: nav.expanded ? "Collapse sidebar" : "Expand sidebar"
                    delay: 600
                }
                onClicked: nav.toggleRequested()
                contentItem: SidebarIcon {
                    glyph: "\u25eb"
                    color: toggle.enabled ? nav.tone.grey1 : QentTheme.tokens.neutral50Alpha35
                }
                background: Rectangle {
                    radius: 8
                    color: toggle.hovered && toggle.enabled ? QentTheme.tokens.neutral52Alpha10 : "transparent"
                }
            }
        }

        SidebarButton {
            objectName: "desktop-new-work"
            glyph: "\u270e"
            label: "New work"
            rowHeight: 36
            onClicked: nav.controller.newWork()
        }

        Repeater {
            model: [
                {label: "Discover", glyph: "\u25ce", destination: ShellDestination.Discover},
                {label: "Work", glyph: "\u2637", destination: ShellDestination.Work},
                {label: "Scheduled", glyph: "\u25f7", destination: ShellDestination.Scheduled},
                {label: "Journey", glyph: "\u2691", destination: ShellDestination.Journey}
            ]
            delegate: SidebarButton {
                required property var modelData
                objectName: "desktop-destination-" + modelData.label.toLowerCase()
                glyph: modelData.glyph
                label: modelData.label
                current: nav.ui.index === modelData.destination
                onClicked: nav.controller.select(modelData.destination)
            }
        }

        Rectangle {
            visible: nav.expanded
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            Layout.preferredHeight: 1
            color: nav.tone.stroke
        }

        RowLayout {
            visible: nav.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 8
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: "Recent work"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: nav.tone.grey1
            }
            FlatIconButton {
                objectName: "desktop-sidebar-new-folder"
                glyph: "+"
                glyphSize: 17
                tip: "New folder"
                onClicked: nav.newFolderRequested()
            }
            FlatIconButton {
                objectName: "sidebar-work-search"
                glyph: "\u2315"
                glyphSize: 15
                tip: "Search work"
                onClicked: nav.searchOpen = !nav.searchOpen
            }
        }

        Item {
            visible: nav.expanded
            Layout.fillWidth: true
            Layout.preferredHeight: nav.searchOpen ? 40 : 0
            clip: true
            Behavior on Layout.preferredHeight {
                NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
            }
            SearchField {
                id: searchField
                objectName: "sidebar-work-search-field"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.right: closeSearch.left
                anchors.verticalCenter: parent.verticalCenter
                enabled: nav.searchOpen
                placeholderText: "Search work"
            }
            FlatIconButton {
                id: closeSearch
                objectName: "sidebar-work-search-close"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\u2715"
                tip: "Close search"
                onClicked: {
                    searchField.clear()
                    nav.searchOpen = false
                }
            }
        }

        ConversationHistory {
            objectName: "desktop-sidebar-history"
            visible: nav.expanded
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: nav.controller.chat
            searchText: nav.searchText
            dense: true
            sidebarShown: nav.expanded
            onSelected: nav.controller.select(ShellDestination.Work)
            onNewWorkRequested: nav.controller.newWork()
        }
        Item {
            visible: !nav.expanded
            Layout.fillHeight: true
        }

        AbstractButton {
            id: account
            objectName: "desktop-account-button"
            Layout.fillWidth: true
            Layout.preferredHeight: 38
            hoverEnabled: true
            // Whether the label is cut (always in the rail): only then the tooltip tells it.
            property bool labelCut: true
            AppToolTip {
                objectName: "accountTip"
                visible: account.hovered && account.labelCut
                text: nav.ui.accountLabel
            }
            onClicked: nav.accountRequested()
            background: Rectangle {
                radius: 8
                color: account.hovered ? QentTheme.tokens.neutral52Alpha10 : "transparent"
            }
            contentItem: RowLayout {
                spacing: 6
                Item {
                    Layout.preferredWidth: nav.iconColumn
                    Layout.fillHeight: true
                    Rectangle {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        radius: 12
                        color: nav.accent
                        Text {
                            objectName: "desktop-account-letter"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: nav.ui.avatarLetter
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: QentTheme.tokens.neutral100
                        }
                    }
                }
                Text {
                    objectName: "desktop-account-label"
                    visible: nav.expanded
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: nav.ui.accountLabel
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    onTruncatedChanged: account.labelCut = !visible || truncated
                    onVisibleChanged: account.labelCut = !visible || truncated
                    Component.onCompleted: account.labelCut = !visible || truncated
                    font.pixelSize: 13
                    color: nav.tone.foreground
                }
                Text {
                    visible: nav.expanded
                    Layout.rightMargin: 8
                    text: "\u22ef"
                    font.pixelSize: 14
                    color: nav.tone.grey1
                }
            }
        }
    }
}
