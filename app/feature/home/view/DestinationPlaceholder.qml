import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Home

// A destination whose page comes later: its section toolbar with a search field, and a line
// naming what will be shown here.
Page {
    id: page

    property string section: ""
    property string comingText: ""
    readonly property Item searchField: search

    function focusSearch() {
        search.forceActiveFocus()
    }

    background: Rectangle {
        color: QentTheme.colors.background
    }

    header: DesktopSectionToolbar {
        title: page.section
        trailing: SearchField {
            id: search
            objectName: page.objectName + "-search"
            implicitWidth: 220
            y: 10
            placeholderText: "Search " + page.section.toLowerCase()
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 10
        Text {
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: page.section
            font.pixelSize: 28
            font.weight: Font.DemiBold
            color: QentTheme.colors.foreground
        }
        Text {
            objectName: page.objectName + "-coming"
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: page.comingText
            font.pixelSize: 14
            color: QentTheme.colors.grey1
        }
    }
}
