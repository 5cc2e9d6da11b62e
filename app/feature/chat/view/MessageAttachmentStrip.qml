pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Chat
import Osvara.Chat.Controller

// The files of a message as save pills; under a user's bubble they line up with its right edge.
Flow {
    id: strip
    required property ChatControllerBase controller
    property var attachments: []
    property bool alignRight: false
    layoutDirection: alignRight ? Qt.RightToLeft : Qt.LeftToRight
    spacing: 6
    visible: attachments.length > 0
    Repeater {
        model: strip.attachments
        delegate: ChatPillButton {
            required property var modelData
            objectName: "savePill"
            text: "Save " + modelData.name
            onClicked: strip.controller.saveAttachment(modelData.locator, modelData.name)
        }
    }
}
