import QtQuick
import Rillmark

// A thematic break: a line across the middle of 9 pixels.
Item {
    id: rule
    property var blockData: ({})
    property RillmarkBase view
    height: 9
    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: rule.view.dividerColor }
}
