import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared

// One file of an attachment field: its preview, name and status ("Uploading 46%", "Ready",
// "Upload failed"), the progress while it uploads, retry when it failed, and remove.
Rectangle {
    id: row
    // {localPath, fileName, status, progress, uploading, failed, ready, previewable, previewSource}
    required property var item
    signal retry()
    signal remove()
    objectName: "askUpload-" + item.fileName
    implicitHeight: 74
    radius: 12
    color: QentTheme.tokens.veil3
    border.width: 1
    border.color: row.item.failed ? QentTheme.tokens.red71b : QentTheme.tokens.veil12b

    RowLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        Rectangle {
            Layout.preferredWidth: 54
            Layout.preferredHeight: 54
            radius: 10
            color: QentTheme.tokens.neutral15b
            clip: true
            Accessible.role: row.item.previewable ? Accessible.Graphic : Accessible.StaticText
            Accessible.name: row.item.previewable ? "Preview of " + row.item.fileName : row.item.fileName
            Image {
                id: preview
                anchors.fill: parent
                visible: row.item.previewable && status === Image.Ready
                source: row.item.previewable ? row.item.previewSource : ""
                sourceSize.width: 180
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            Text {
                anchors.centerIn: parent
                visible: !preview.visible
                text: "▤"
                font.pixelSize: 22
                color: QentTheme.tokens.neutral64c
            }
            Rectangle {
                anchors.fill: parent
                visible: row.item.uploading
                color: QentTheme.tokens.shade30
                OsvaraLoadingIndicator {
                    anchors.centerIn: parent
                    size: 16
                }
            }
            Rectangle {
                visible: row.item.ready
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 3
                width: 16
                height: 16
                radius: 8
                color: QentTheme.tokens.green49
                Text { anchors.centerIn: parent; text: "✓"; font.pixelSize: 10; color: QentTheme.tokens.neutral100 }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.item.fileName
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                color: QentTheme.tokens.neutral94
            }
            Text {
                objectName: "askUploadStatus"
                textFormat: Text.PlainText
                text: row.item.status
                font.pixelSize: 12
                color: row.item.failed ? QentTheme.tokens.red71b : QentTheme.tokens.neutral64c
            }
            Rectangle {
                Layout.fillWidth: true
                visible: row.item.uploading
                implicitHeight: 2
                color: QentTheme.tokens.veil12b
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, row.item.progress))
                    height: parent.height
                    color: QentTheme.tokens.violet70
                }
            }
        }
        AskStepButton {
            objectName: "askUploadRetry"
            visible: row.item.failed
            text: "Retry upload"
            glyph: "↻"
            onClicked: row.retry()
        }
        AskStepButton {
            objectName: "askUploadRemove"
            text: "Remove attachment"
            glyph: "×"
            onClicked: row.remove()
        }
    }
}
