import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared

// The two tabs, "Scheduled" and "Runs"; the "Runs" tab carries the unread badge when there is one.
TabBar {
    id: tabs
    objectName: "scheduledTasksTabs"

    // The badge's text: empty for none ("99+" from 100 on).
    property string badgeText

    Accessible.name: "Task filters"
    background: Item {}

    Repeater {
        model: ["Scheduled", "Runs"]
        delegate: TabButton {
            id: tab
            required property int index
            required property string modelData
            objectName: "tab" + modelData
            width: implicitWidth
            contentItem: RowLayout {
                spacing: 6
                Text {
                    id: label
                    textFormat: Text.PlainText
                    text: tab.modelData
                    font.pixelSize: 14
                    font.weight: tab.checked ? Font.DemiBold : Font.Normal
                    color: tab.checked ? QentTheme.colors.foreground : QentTheme.colors.grey1
                    Rectangle {
                        anchors.top: parent.bottom
                        anchors.topMargin: 4
                        width: parent.width
                        height: 2
                        radius: 1
                        visible: tab.checked
                        color: QentTheme.colors.foreground
                    }
                }
                Rectangle {
                    objectName: tab.index === 1 ? "scheduled-runs-unread-badge" : ""
                    visible: tab.index === 1 && tabs.badgeText.length > 0
                    implicitWidth: Math.max(18, badge.implicitWidth + 10)
                    implicitHeight: 18
                    radius: 9
                    color: QentTheme.tokens.red59
                    Text {
                        id: badge
                        objectName: tab.index === 1 ? "unreadBadgeText" : ""
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: tabs.badgeText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: QentTheme.tokens.onFill
                    }
                }
            }
            background: Item {}
        }
    }
}
