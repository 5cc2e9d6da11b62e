pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Shared

// The information table: one bordered box of label and value rows.
Rectangle {
    id: root
    objectName: "catalogAboutInformation"

    property string category
    property string version
    property string availableUpdate
    property string creator
    property bool compact: true
    readonly property var rows: {
        const out = [{ label: "Category", value: root.category }, { label: "Version", value: root.version }]
        if (root.availableUpdate.trim().length > 0)
            out.push({ label: "Available update", value: root.availableUpdate })
        out.push({ label: "Creator", value: root.creator })
        return out
    }

    implicitHeight: list.implicitHeight
    radius: 14
    color: "transparent"
    border.width: 1
    border.color: QentTheme.tokens.neutral20c

    Column {
        id: list
        width: parent.width
        Repeater {
            model: root.rows
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                width: list.width
                height: Math.max(label.implicitHeight, value.implicitHeight) + (root.compact ? 20 : 26)
                Rectangle {
                    visible: row.index > 0
                    width: parent.width
                    height: 1
                    color: QentTheme.tokens.neutral20c
                }
                Text {
                    textFormat: Text.PlainText
                    id: label
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.label
                    color: QentTheme.tokens.neutral64c
                    font.pixelSize: root.compact ? 13 : 14
                }
                Text {
                    id: value
                    objectName: "about-" + row.modelData.label
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - label.implicitWidth - 42
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                    text: row.modelData.value
                    textFormat: Text.PlainText
                    color: QentTheme.tokens.neutral95e
                    font.pixelSize: root.compact ? 13 : 14
                }
            }
        }
    }
}
