import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Chat.Controller

// The composer's action button: speak, send (enabled or not, with a spinner while files upload),
// stop, or "Stopping…"; its face and label come from the composer's state.
AbstractButton {
    id: button

    required property ChatComposerController composer
    readonly property composerState ui: composer.state
    readonly property bool stopFace: ui.action === ComposerAction.Stop || ui.action === ComposerAction.Stopping
    readonly property string label: ui.actionLabel

    objectName: stopFace ? "composer-stop-action"
                         : ui.action === ComposerAction.Speak ? "composer-speak-action" : "composer-send-action"
    implicitWidth: 44
    implicitHeight: 44
    Accessible.name: label
    AppToolTip {
        visible: button.hovered
        text: button.ui.actionLabel
    }
    onClicked: composer.primaryAction()

    contentItem: Item {
        Rectangle {
            anchors.centerIn: parent
            width: 36
            height: 36
            radius: 18
            color: button.stopFace ? QentTheme.tokens.red59
                                   : button.ui.action === ComposerAction.Send ? QentTheme.colors.primaryAccent
                                   : button.ui.action === ComposerAction.Speak ? QentTheme.tokens.neutral16c : QentTheme.tokens.neutral18b
            Behavior on color {
                ColorAnimation { duration: 150 }
            }
            BusyIndicator {
                anchors.fill: parent
                anchors.margins: 9
                visible: button.ui.actionBusy
                running: visible
            }
            // Each face's glyph is laid out once and shown as the action changes: shaping the
            // microphone anew at a turn's end looked it up across the fallback fonts (a few ms).
            Text {
                anchors.centerIn: parent
                visible: !button.ui.actionBusy && button.stopFace
                text: "■"
                font.pixelSize: 18
                color: QentTheme.tokens.onFill
            }
            Text {
                anchors.centerIn: parent
                visible: !button.ui.actionBusy && button.ui.action === ComposerAction.Speak
                text: "🎙"
                font.pixelSize: 17
                color: QentTheme.tokens.neutral80b
            }
            Text {
                anchors.centerIn: parent
                visible: !button.ui.actionBusy && !button.stopFace && button.ui.action !== ComposerAction.Speak
                text: "↑"
                font.pixelSize: 18
                color: button.ui.action === ComposerAction.SendDisabled ? QentTheme.tokens.neutral46b : QentTheme.tokens.onFill
            }
        }
    }
    background: null
}
