import QtQuick
import QtQuick.Layouts
import Osvara.Shared

// "Manage files": nothing to manage yet.
PageShell {
    objectName: "filesPage"
    title: "Manage files"
    useCloseIcon: true
    showLeading: true
    desktopToolbar: false

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 8
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "No files yet"
            font.pixelSize: 24
            color: QentTheme.tokens.neutral96
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Files created by Computer tasks will appear here."
            font.pixelSize: 14
            color: QentTheme.tokens.neutral66b
        }
    }
}
