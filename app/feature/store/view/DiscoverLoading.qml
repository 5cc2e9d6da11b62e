import QtQuick
import QtQuick.Layouts
import Osvara.Shared

// Discover's static loading placeholder: a featured card, a heading, three catalog rows, a heading
// and two rows, in grey blocks.
ColumnLayout {
    id: loading
    spacing: 16

    component Bar: Rectangle {
        radius: 6
        color: QentTheme.tokens.neutral15
    }
    component CatalogRow: RowLayout {
        spacing: 12
        Bar { implicitWidth: 60; implicitHeight: 60; radius: 14 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Bar { implicitWidth: 142; implicitHeight: 12 }
            Bar { Layout.fillWidth: true; implicitHeight: 10 }
        }
        Bar { implicitWidth: 92; implicitHeight: 34; radius: 17 }
    }

    Bar { Layout.fillWidth: true; implicitHeight: 238; radius: 18 }
    Bar { implicitWidth: 130; implicitHeight: 16 }
    CatalogRow { Layout.fillWidth: true; Layout.preferredHeight: 94 }
    CatalogRow { Layout.fillWidth: true; Layout.preferredHeight: 94 }
    CatalogRow { Layout.fillWidth: true; Layout.preferredHeight: 94 }
    Bar { implicitWidth: 88; implicitHeight: 16 }
    CatalogRow { Layout.fillWidth: true; Layout.preferredHeight: 94 }
    CatalogRow { Layout.fillWidth: true; Layout.preferredHeight: 94 }
}
