pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Chat.Controller
import Osvara.Shared

// The model strength in the chat page's header: the chosen option's label and a chevron that opens
// the three options, each with its description, and the note that a change applies to the next
// message. A choice goes to the application's model strength controller.
Item {
    id: picker
    objectName: "modelPicker"

    property ModelStrengthController strength: null
    property modelStrengthUiState emptyState
    readonly property modelStrengthUiState ui: strength ? strength.state : emptyState

    implicitWidth: row.implicitWidth
    implicitHeight: 34
    // The options are fetched once the picker is shown, outside its first build.
    Timer {
        interval: 0
        running: picker.strength !== null
        onTriggered: picker.strength.load()
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "modelPickerLabel"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: picker.ui.selectedLabel
            color: QentTheme.tokens.neutral91b
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        AbstractButton {
            id: chevron
            objectName: "modelPickerChevron"
            implicitWidth: 28
            implicitHeight: 28
            Accessible.name: "Select model"
            onClicked: {
                if (!picker.strength || picker.ui.isUpdating)
                    return
                const point = picker.mapToItem(null, 0, picker.height)
                const window = picker.Window.window
                // Centred in the window, 8 under the picker (over it where the window ends).
                const left = ((window ? window.width : 220) - dropdown.width) / 2
                dropdown.placeAt(Qt.rect(left, point.y - picker.height, 0, picker.height + 8),
                                 PopupPlacement.Below)
            }
            contentItem: Text {
                text: "⌄"
                color: QentTheme.tokens.neutral65c
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    AppPopup {
        id: dropdown
        objectName: "modelDropdown"
        parent: T.Overlay.overlay
        width: 220
        padding: 6
        modal: true
        dim: false
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        background: Rectangle {
            Accessible.name: "Model picker"
            radius: 12
            color: QentTheme.tokens.neutral11c
            border.width: 1
            border.color: QentTheme.tokens.neutral21b
            OverlayTapBarrier {}
        }
        contentItem: Column {
            spacing: 0
            Repeater {
                model: picker.ui.options
                delegate: Column {
                    id: option
                    required property string modelData
                    required property int index
                    width: 208
                    Rectangle {
                        visible: option.index > 0
                        width: parent.width
                        height: 1
                        color: QentTheme.tokens.neutral21b
                    }
                    AbstractButton {
                        objectName: "modelOption-" + option.modelData
                        width: parent.width
                        implicitHeight: 48
                        Accessible.name: label.text
                        onClicked: {
                            const previous = picker.ui.selected
                            dropdown.close()
                            if (option.modelData !== previous && picker.strength)
                                picker.strength.updateSelection(option.modelData)
                        }
                        contentItem: Row {
                            spacing: 6
                            leftPadding: 4
                            Text {
                                width: 14
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: option.modelData === picker.ui.selected ? "✓" : ""
                                color: QentTheme.tokens.blue81
                                font.pixelSize: 12
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    id: label
                                    textFormat: Text.PlainText
                                    text: picker.strength ? picker.strength.labelOf(option.modelData) : ""
                                    color: QentTheme.tokens.neutral95e
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                                Text {
                                    width: 180
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                    text: picker.strength ? picker.strength.descriptionOf(option.modelData) : ""
                                    color: QentTheme.tokens.neutral63b
                                    font.pixelSize: 11
                                }
                            }
                        }
                    }
                }
            }
            Rectangle {
                width: 208
                height: 1
                color: QentTheme.tokens.neutral21b
            }
            Text {
                width: 208
                topPadding: 8
                bottomPadding: 4
                leftPadding: 4
                text: "Changes apply from your next message or task."
                color: QentTheme.tokens.neutral63b
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
    }
}
