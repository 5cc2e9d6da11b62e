import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A goal's menu: its entries follow the goal's status.
AppToolButton {
    id: menuButton
    property string goalId
    property string status
    property bool includeLink: true
    signal chosen(string action)

    objectName: "journey-goal-menu-" + goalId
    text: "\u22EF"
    onClicked: menu.open()
    AppMenu {
        id: menu
        AppMenuItem {
            text: "Rename goal"
            onTriggered: menuButton.chosen("rename")
        }
        AppMenuItem {
            visible: menuButton.status === "active" && menuButton.includeLink
            height: visible ? implicitHeight : 0
            text: "Link existing work"
            onTriggered: menuButton.chosen("link")
        }
        AppMenuItem {
            visible: menuButton.status === "active"
            height: visible ? implicitHeight : 0
            text: "Mark achieved"
            onTriggered: menuButton.chosen("achieved")
        }
        AppMenuItem {
            visible: menuButton.status === "active"
            height: visible ? implicitHeight : 0
            text: "Archive goal"
            onTriggered: menuButton.chosen("archived")
        }
        AppMenuItem {
            visible: menuButton.status !== "active"
            height: visible ? implicitHeight : 0
            text: "Reopen goal"
            onTriggered: menuButton.chosen("active")
        }
    }
}
