import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The application's plain button: no background or ink, dims to 0.7 while pressed, and is one
// accessible button carrying its label (none when the label is empty). Always enabled.
Item {
    id: root
    objectName: "appBtn"

    // The content, drawn in black unless it sets its own colour.
    default property alias content: holder.data
    property string semanticLabel: ""
    property real borderRadius: 10
    property bool circular: false
    property size minimumSize: Qt.size(0, 0)
    readonly property bool pressed: tap.pressed

    signal clicked()

    implicitWidth: Math.max(minimumSize.width, holder.childrenRect.width)
    implicitHeight: Math.max(minimumSize.height, holder.childrenRect.height)
    opacity: tap.pressed ? 0.7 : 1.0

    Accessible.role: semanticLabel.length > 0 ? Accessible.Button : Accessible.NoRole
    Accessible.name: semanticLabel
    Accessible.ignored: semanticLabel.length === 0
    Accessible.onPressAction: root.clicked()

    Rectangle {
        // The shape of the button: a circle or a rounded rectangle, transparent.
        objectName: "appBtnShape"
        anchors.fill: parent
        color: "transparent"
        radius: root.circular ? Math.min(width, height) / 2 : root.borderRadius
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    TapHandler {
        id: tap
        objectName: "appBtnTap"
        onTapped: root.clicked()
    }
}
