import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A hairline between groups of an AppMenu.
MenuSeparator {
    id: separator
    readonly property PopupTone tone: PopupTone { dark: separator.QentTheme.dark }
    topPadding: 4
    bottomPadding: 4
    contentItem: Rectangle {
        implicitWidth: 180
        implicitHeight: 1
        color: separator.tone.outline
    }
}
