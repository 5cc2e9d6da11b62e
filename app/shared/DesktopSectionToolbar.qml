import QtQuick
import QtQuick.Layouts
import Osvara.Shared

// The 54-high title bar of a desktop section: a leading button, the title and a trailing view,
// lined up with the content frames below it, over a divider.
Rectangle {
    id: toolbar
    objectName: "desktop-section-toolbar"

    property string title: ""
    property Item leading: null
    property Item trailing: null

    implicitHeight: 54
    color: QentTheme.colors.background

    DesktopContentFrame {
        width: parent.width
        height: 53
        fillHeight: true

        RowLayout {
            anchors.fill: parent
            spacing: 0
            Item {
                visible: toolbar.leading !== null
                Layout.preferredWidth: toolbar.leading ? toolbar.leading.implicitWidth + 8 : 0
                Layout.fillHeight: true
                data: toolbar.leading ? [toolbar.leading] : []
            }
            Text {
                objectName: "desktop-section-title"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: toolbar.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: QentTheme.colors.foreground
            }
            Item {
                visible: toolbar.trailing !== null
                Layout.preferredWidth: toolbar.trailing ? toolbar.trailing.implicitWidth + 12 : 0
                Layout.fillHeight: true
                data: toolbar.trailing ? [toolbar.trailing] : []
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: QentTheme.colors.stroke
    }
}
