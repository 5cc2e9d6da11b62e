pragma ComponentBehavior: Bound
import QtQuick
import Rillmark

// The selected part of one block text: a rectangle per line, drawn behind the glyphs.
Item {
    id: marks
    objectName: "selectionMarks"
    property var rects: []
    property color color: RillmarkPalette.selectionMark
    Repeater {
        model: marks.rects
        delegate: Rectangle {
            required property rect modelData
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            color: marks.color
        }
    }
}
