import QtQuick
import Osvara.Shared

// The page's still placeholder while the first load runs: the logo square with four bars, text
// lines and a tall block, in one muted colour.
Flickable {
    id: root
    objectName: "agentDetailSkeleton"
    contentHeight: column.implicitHeight + 48
    clip: true

    component Box: Rectangle {
        property real fraction: 0
        width: fraction > 0 ? parent.width * fraction : implicitWidth
        color: QentTheme.tokens.neutral16h
        radius: 8
    }

    Column {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 14
        Row {
            spacing: 16
            width: parent.width
            Box { width: 72; height: 72; radius: 16 }
            Column {
                width: parent.width - 88
                spacing: 10
                Box { fraction: 0.4; height: 22 }
                Box { fraction: 0.7; height: 12 }
                Box { fraction: 0.55; height: 12 }
                Box { width: 120; height: 34; radius: 17 }
            }
        }
        Item { width: 1; height: 12 }
        Box { fraction: 0.9; height: 12 }
        Box { fraction: 0.8; height: 12 }
        Box { fraction: 0.85; height: 12 }
        Box { fraction: 0.5; height: 12 }
        Item { width: 1; height: 12 }
        Box { fraction: 1; height: 180; radius: 16 }
    }
}
