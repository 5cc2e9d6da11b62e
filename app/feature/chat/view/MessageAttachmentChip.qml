pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Chat.Controller

// One pending attachment: a 92 px picture tile or a file row, with its upload's progress, its
// failure and the buttons to retry or remove it.
Item {
    id: chip
    objectName: "attachmentChip-" + name

    required property ChatComposerController composer
    required property string path
    required property string name
    required property bool isImage
    required property bool uploading
    required property real progress
    required property int stage
    required property string status
    required property bool failed
    required property bool retryable
    required property bool ready
    readonly property var tone: QentTheme.colors

    implicitWidth: isImage ? 92 : Math.max(220, Math.min(280, rowLayout.implicitWidth + 16))
    implicitHeight: isImage ? 92 + 20 : 56

    // The picture form.
    Item {
        visible: chip.isImage
        width: 92
        height: 92
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: QentTheme.tokens.neutral15c
            clip: true
            Image {
                anchors.fill: parent
                source: chip.isImage ? "file://" + chip.path : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            Rectangle {
                anchors.fill: parent
                visible: chip.uploading || chip.failed
                color: chip.failed ? QentTheme.tokens.shade69 : QentTheme.tokens.shade50
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: chip.uploading
                running: visible
            }
            ComposerIconButton {
                anchors.centerIn: parent
                visible: chip.retryable
                composer: chip.composer
                glyph: "↻"
                label: "Retry upload"
                diameter: 24
                onActivated: chip.composer.retryAttachment(chip.path)
            }
            Text {
                anchors.centerIn: parent
                visible: chip.failed && !chip.retryable
                text: "⚠"
                color: QentTheme.tokens.orange53
            }
            Rectangle {
                visible: chip.ready
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 6
                width: 16
                height: 16
                radius: 8
                color: QentTheme.tokens.green49
                Text {
                    anchors.centerIn: parent
                    text: "✓"
                    font.pixelSize: 10
                    color: QentTheme.tokens.onFill
                }
            }
        }
        ComposerIconButton {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: -10
            composer: chip.composer
            glyph: "×"
            label: "Remove attachment"
            diameter: 24
            onActivated: chip.composer.removeAttachment(chip.path)
        }
        Text {
            anchors.top: parent.bottom
            anchors.topMargin: 4
            width: 92
            textFormat: Text.PlainText
            text: chip.name
            elide: Text.ElideRight
            font.pixelSize: 11
            color: chip.failed ? QentTheme.tokens.red59 : chip.tone.grey1
        }
    }

    // The file form.
    Rectangle {
        visible: !chip.isImage
        anchors.fill: parent
        radius: 12
        color: QentTheme.tokens.neutral15c
        border.width: 1
        border.color: chip.failed ? QentTheme.tokens.red59 : QentTheme.tokens.neutral22
        RowLayout {
            id: rowLayout
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 4
            spacing: 8
            Rectangle {
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                radius: 6
                color: QentTheme.tokens.neutral20b
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: chip.name.indexOf(".") >= 0 ? chip.name.split(".").pop().toUpperCase().slice(0, 4) : "FILE"
                    font.pixelSize: 9
                    font.bold: true
                    color: QentTheme.tokens.neutral80b
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: chip.name
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: chip.tone.foreground
                }
                Text {
                    objectName: "attachmentStatus"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: chip.status
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    color: chip.failed ? QentTheme.tokens.red59 : chip.tone.grey1
                }
                ProgressBar {
                    objectName: "chipProgress"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 3
                    visible: chip.uploading
                    value: chip.progress
                    indeterminate: chip.stage === ChipStage.Finalizing
                }
            }
            ComposerIconButton {
                visible: chip.retryable
                composer: chip.composer
                glyph: "↻"
                label: "Retry upload"
                diameter: 28
                onActivated: chip.composer.retryAttachment(chip.path)
            }
            ComposerIconButton {
                composer: chip.composer
                glyph: "×"
                label: "Remove attachment"
                diameter: 28
                onActivated: chip.composer.removeAttachment(chip.path)
            }
        }
    }
}
