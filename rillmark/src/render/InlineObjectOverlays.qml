pragma ComponentBehavior: Bound
import QtQuick

// Names the chips and images drawn inside a text for assistive technology: they are pictures in the
// line, not items, so each gets an item of its own with its role, name and press action (opened
// through the view, which decides what may open). Place it inside the text; `model` is the text's
// inline objects.
Repeater {
    id: overlays
    property RillmarkBase view
    delegate: Item {
        required property var modelData
        objectName: "inlineObject"
        Accessible.role: modelData.kind === "chip" ? Accessible.Link : Accessible.Button
        Accessible.name: modelData.name
        Accessible.onPressAction: overlays.view.activate(modelData.anchor)
    }
}
