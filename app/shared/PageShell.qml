pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A titled page frame: the desktop section toolbar, or a compact 44-high title bar with a close
// cross or a back chevron that closes the current page of the nearest navigator.
Page {
    id: shell
    objectName: "pageShell"

    property bool useCloseIcon: false
    property bool showLeading: true
    property bool desktopToolbar: false
    property Item trailing: null
    // The names the compact bar's parts go by, for a page that is looked up by its own names.
    property string titleBarName: "page-shell-title-bar"
    property string leadingName: "page-shell-leading"
    property string titleName: "page-shell-title"
    default property alias body: bodyArea.data

    // The nearest page stack above this page.
    function nearestNavigator() {
        let p = shell.parent
        while (p) {
            if (p.depth !== undefined && typeof p.pop === "function")
                return p
            p = p.parent
        }
        return null
    }
    function close() {
        const navigator = nearestNavigator()
        if (navigator && navigator.depth > 1)
            navigator.pop()
    }

    background: Rectangle {
        color: shell.desktopToolbar ? QentTheme.colors.background : QentTheme.colors.surfaceBackground
    }

    header: ComponentSlot {
        sourceComponent: shell.desktopToolbar ? desktopBar : compactBar
    }

    Component {
        id: desktopBar
        DesktopSectionToolbar {
            width: shell.width
            title: shell.title
            trailing: shell.trailing
        }
    }
    Component {
        id: compactBar
        Item {
            objectName: shell.titleBarName
            width: shell.width
            implicitHeight: 44 + 8
            AbstractButton {
                id: leadingButton
                objectName: shell.leadingName
                visible: shell.showLeading
                x: 16
                y: 8
                width: 36
                height: 44
                readonly property string label: shell.useCloseIcon ? "close" : "back"
                Accessible.name: label
                onClicked: shell.close()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: shell.useCloseIcon ? "\u2715" : "\u2039"
                    font.pixelSize: shell.useCloseIcon ? 22 : 24 + 8
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: QentTheme.colors.foreground
                }
            }
            Text {
                objectName: shell.titleName
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
                height: 44
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: shell.title
                font.pixelSize: 18
                color: QentTheme.colors.foreground
            }
            Item {
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 8
                height: 44
                width: shell.trailing ? shell.trailing.implicitWidth : 0
                data: shell.trailing ? [shell.trailing] : []
            }
        }
    }

    Item {
        id: bodyArea
        anchors.fill: parent
        anchors.leftMargin: shell.desktopToolbar ? 0 : 16
        anchors.rightMargin: shell.desktopToolbar ? 0 : 16
        anchors.bottomMargin: shell.desktopToolbar ? 0 : 12
    }
}
