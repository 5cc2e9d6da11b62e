pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Chat.Controller

// The dictation row: cancel, the clock, the waveform (or the spinner while transcribing), stop and
// transcribe, and transcribe and send.
RowLayout {
    id: row

    required property ChatComposerController composer
    readonly property composerState ui: composer.state
    readonly property bool transcribing: ui.dictationPhase === ComposerDictation.Transcribing

    spacing: 8

    ComposerIconButton {
        composer: row.composer
        glyph: "×"
        label: "Cancel dictation"
        onActivated: row.composer.cancelDictation()
    }
    Text {
        objectName: "dictationClock"
        Layout.preferredWidth: 42
        textFormat: Text.PlainText
        text: row.ui.dictationElapsed
        font.pixelSize: 13
        color: QentTheme.colors.foreground
    }
    Item {
        id: live
        Layout.fillWidth: true
        Layout.preferredHeight: 34
        readonly property int bars: Math.max(1, Math.min(28, Math.floor(width / 6)))
        Row {
            visible: !row.transcribing
            anchors.centerIn: parent
            Repeater {
                model: row.composer.visibleLevels(row.ui.dictationLevels, live.bars)
                delegate: Item {
                    required property real modelData
                    width: 6
                    height: 34
                    Rectangle {
                        anchors.centerIn: parent
                        width: 3
                        radius: 1.5
                        height: parent.modelData >= 0.025 ? 28 * parent.modelData + 4 : 3
                        opacity: parent.modelData >= 0.025 ? 0.95 : 0.45
                        color: QentTheme.tokens.neutral69c
                        Behavior on height {
                            NumberAnimation { duration: 100 }
                        }
                    }
                }
            }
        }
        Row {
            visible: row.transcribing
            anchors.centerIn: parent
            spacing: 9
            BusyIndicator {
                width: 16
                height: 16
                running: parent.visible
            }
            Text {
                visible: live.width >= 112
                text: "Transcribing…"
                font.pixelSize: 13
                color: QentTheme.colors.grey1
            }
        }
    }
    ComposerIconButton {
        objectName: "dictationStop"
        composer: row.composer
        glyph: "■"
        diameter: 34
        enabled: !row.transcribing
        label: row.transcribing ? "Transcribing recording" : "Stop recording and transcribe"
        onActivated: row.composer.finishDictation()
    }
    ComposerIconButton {
        objectName: "dictationSend"
        composer: row.composer
        glyph: "↑"
        diameter: 34
        fill: QentTheme.tokens.neutral100
        glyphColor: QentTheme.tokens.neutral12f
        opacity: row.transcribing ? 0.4 : 1
        enabled: !row.transcribing
        label: row.transcribing ? "Transcribing recording" : "Transcribe and send recording"
        onActivated: row.composer.sendDictation()
    }
}
