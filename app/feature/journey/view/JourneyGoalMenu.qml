import QtQuick
import QtQuick.Controls.Basic

// A goal's menu: its entries follow the goal's status.
ToolButton {
    id: menuButton
    property string goalId
    property string status
    property bool includeLink: true
    signal chosen(string action)

    objectName: "journey-goal-menu-" + goalId
    text: "\u22EF"
    onClicked: menu.open()
    Menu {
        id: menu
        MenuItem {
            text: "Rename goal"
            onTriggered: menuButton.chosen("rename")
        }
        MenuItem {
            visible: menuButton.status === "active" && menuButton.includeLink
            height: visible ? implicitHeight : 0
            text: "Link existing work"
            onTriggered: menuButton.chosen("link")
        }
        MenuItem {
            visible: menuButton.status === "active"
            height: visible ? implicitHeight : 0
            text: "Mark achieved"
            onTriggered: menuButton.chosen("achieved")
        }
        MenuItem {
            visible: menuButton.status === "active"
            height: visible ? implicitHeight : 0
            text: "Archive goal"
            onTriggered: menuButton.chosen("archived")
        }
        MenuItem {
            visible: menuButton.status !== "active"
            height: visible ? implicitHeight : 0
            text: "Reopen goal"
            onTriggered: menuButton.chosen("active")
        }
    }
}
