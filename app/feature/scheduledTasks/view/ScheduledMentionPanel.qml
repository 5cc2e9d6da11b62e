pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Chat.Controller
import Osvara.Shared
import Osvara.ScheduledTasks

// The prompt's "@" panel in the window's overlay: the agents matching the typed query, three rows
// high at most, above the prompt field where the editor places it. A press outside hides it and
// closes the picker.
T.Popup {
    id: panel
    objectName: "mentionPanel"

    required property ScheduledTaskEditorController editor
    // The prompt field the panel stands above.
    required property Item field
    property bool reducedMotion: false
    readonly property int pickerHeight: editor.state.pickerHeight
    property var place: ({x: 0, y: 0, width: 0})

    function placeBeside() {
        const window = panel.field.Window.window
        const corner = panel.field.mapToItem(null, 0, 0)
        panel.place = panel.editor.panelPlacement(corner.x, corner.y, panel.field.width,
                                                  window ? window.width : 0, panel.height)
    }

    // Opens and closes after the change that asked for it, outside the prompt's own edit.
    readonly property bool wanted: editor.state.pickerOpen
    onWantedChanged: Qt.callLater(panel.follow)
    function follow() {
        if (panel.wanted && !panel.visible)
            panel.open()
        else if (!panel.wanted && panel.visible)
            panel.close()
    }

    parent: T.Overlay.overlay
    modal: false
    focus: false
    z: 10
    padding: 0
    x: panel.place.x
    y: panel.place.y
    width: panel.place.width
    height: panel.pickerHeight
    closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnPressOutside
    onOpened: panel.placeBeside()
    onClosed: if (panel.wanted) panel.editor.closePicker()
    onHeightChanged: Qt.callLater(panel.placeBeside)

    Connections {
        target: panel.field
        function onWidthChanged() { panel.placeBeside() }
        function onHeightChanged() { panel.placeBeside() }
    }

    // How far below its place it still stands while it comes in.
    property real rise: 0
    enter: Transition {
        enabled: !panel.reducedMotion
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic }
            NumberAnimation { property: "rise"; from: 8; to: 0; duration: 180; easing.type: Easing.OutCubic }
        }
    }

    background: Rectangle {
        radius: 14
        color: QentTheme.colors.surfaceBackground
        border.width: 1
        border.color: QentTheme.colors.stroke
        transform: Translate { y: panel.rise }
    }

    Item {
        anchors.fill: parent
        transform: Translate { y: panel.rise }
        Text {
            id: header
            objectName: "mentionPanelTitle"
            x: 14
            width: parent.width - 28
            height: panel.editor.state.pickerHeaderHeight
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: panel.editor.state.pickerTitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: QentTheme.colors.grey1
        }

        Item {
            objectName: "mentionPanelSpinner"
            visible: panel.editor.state.pickerBody === "loading"
            anchors.top: header.bottom
            width: parent.width
            height: panel.editor.state.pickerBodyHeight
            OsvaraLoadingIndicator {
                anchors.centerIn: parent
                size: 22
            }
        }

        Text {
            objectName: "mentionPanelEmpty"
            visible: panel.editor.state.pickerBody === "empty"
            anchors.top: header.bottom
            width: parent.width
            height: panel.editor.state.pickerBodyHeight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "No Agents found"
            font.pixelSize: 14
            color: QentTheme.colors.grey1
        }

        ListView {
            id: list
            objectName: "mentionPanelList"
            visible: panel.editor.state.pickerBody === "rows"
            anchors.top: header.bottom
            width: parent.width
            height: panel.editor.state.pickerBodyHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: panel.editor.mentionRows
            ScrollBar.vertical: ScrollBar {
                objectName: "mentionPanelScrollBar"
                policy: panel.editor.state.pickerScrolls ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                width: 3
                contentItem: Rectangle {
                    implicitWidth: 3
                    implicitHeight: 24
                    radius: 1.5
                    color: QentTheme.colors.foreground
                    opacity: 0.45
                }
            }
            // A new query starts the list at its top.
            readonly property string query: panel.editor.state.pickerQuery
            onQueryChanged: Qt.callLater(list.positionViewAtBeginning)
            delegate: Item {
                id: row
                required property int index
                required property string packId
                required property string name
                required property string subtitle
                required property string logoUrl
                required property int action
                required property bool busy
                readonly property string word: row.action === MiniAppRowAction.Add ? "Add"
                                               : row.action === MiniAppRowAction.Enable ? "Enable" : "View"
                width: ListView.view.width
                height: panel.editor.state.pickerRowHeight

                AbstractButton {
                    id: button
                    objectName: "mentionRow-" + row.packId
                    anchors.fill: parent
                    hoverEnabled: true
                    Accessible.name: row.word + " " + row.name
                    onClicked: {
                        if (row.busy)
                            return
                        if (row.action === MiniAppRowAction.Add)
                            panel.editor.selectAgent(row.packId)
                        else if (row.action === MiniAppRowAction.Enable)
                            panel.editor.enableAgent(row.packId)
                        else
                            panel.editor.viewAgent(row.packId)
                    }
                    background: Rectangle {
                        color: button.hovered && !row.busy ? QentTheme.colors.stroke : "transparent"
                        Rectangle {
                            visible: row.index > 0
                            width: parent.width
                            height: 1
                            color: QentTheme.colors.stroke
                        }
                    }
                    contentItem: Item {}
                }
                ServiceLogo {
                    id: logo
                    x: 14
                    size: 30
                    address: row.logoUrl
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    anchors.left: logo.right
                    anchors.leftMargin: 10
                    anchors.right: trailing.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: row.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: QentTheme.colors.foreground
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: row.subtitle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12
                        color: QentTheme.colors.grey1
                    }
                }
                Item {
                    id: trailing
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(actionWord.implicitWidth, 18)
                    height: 18
                    Text {
                        id: actionWord
                        objectName: "mentionRowAction-" + row.packId
                        textFormat: Text.PlainText
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !row.busy
                        text: row.word
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: row.action === MiniAppRowAction.Add ? QentTheme.colors.primaryAccent : QentTheme.colors.grey1
                    }
                    OsvaraLoadingIndicator {
                        objectName: "mentionRowSpinner-" + row.packId
                        anchors.centerIn: parent
                        visible: row.busy
                        size: 16
                    }
                }
            }
        }
    }
}
