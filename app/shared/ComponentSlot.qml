import QtQuick

// Makes one item of its component while active, like a Loader that also makes components bound to
// their file (pragma ComponentBehavior: Bound), which Qt 6.4's Loader refuses. The item is a child
// of the slot and sets its own geometry (anchors.fill: parent to fill it); the slot's implicit size
// follows the item's size. A focus scope, as a Loader is.
FocusScope {
    id: slot
    property Component sourceComponent: null
    property bool active: true
    readonly property Item item: maker.made

    implicitWidth: item ? item.width : 0
    implicitHeight: item ? item.height : 0

    Repeater {
        id: maker
        property Item made: null
        model: slot.active && slot.sourceComponent ? 1 : 0
        delegate: slot.sourceComponent
        onItemAdded: (index, item) => maker.made = item
        onItemRemoved: (index, item) => {
            if (maker.made === item)
                maker.made = null
        }
    }
}
