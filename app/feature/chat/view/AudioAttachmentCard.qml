pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Chat.Controller

// The inline player of one audio attachment: play, a waveform that seeks, the time and options.
Rectangle {
    id: card
    required property attachmentEntry entry
    property real availableWidth: 260
    readonly property AudioAttachmentCardController player: controller

    objectName: "audio-bubble"
    width: Math.max(0, Math.min(260, availableWidth))
    height: 52
    radius: height / 2
    color: tone.card
    Accessible.role: Accessible.Grouping
    Accessible.name: controller.fileName

    AudioAttachmentCardController {
        id: controller
        entry: card.entry
    }
    AttachmentPalette { id: tone }

    Item {
        id: playButton
        objectName: "audioPlay"
        x: 4
        width: 44
        height: 44
        anchors.verticalCenter: parent.verticalCenter
        enabled: controller.canPress
        Accessible.role: Accessible.Button
        Accessible.name: controller.tooltip
        Accessible.onPressAction: controller.toggle()
        AppToolTip {
            visible: playHover.hovered
            text: controller.tooltip
        }
        Rectangle {
            anchors.centerIn: parent
            width: 32
            height: 32
            radius: 16
            color: controller.stateLabel.length > 0 ? tone.subtle : tone.accent
            BusyIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                running: controller.busy
                visible: running
            }
            Text {
                anchors.centerIn: parent
                visible: !controller.busy
                textFormat: Text.PlainText
                text: controller.stateLabel.length > 0 ? (card.entry.processingFailed ? "!" : "\u231B")
                      : controller.failed ? "\u21BB" : controller.playing ? "\u275A\u275A" : "\u25B6"
                color: controller.stateLabel.length > 0 ? tone.muted : QentTheme.tokens.onFill
                font.pixelSize: controller.playing ? 9 : 13
            }
        }
        HoverHandler { id: playHover }
        TapHandler { onTapped: controller.toggle() }
    }

    Item {
        id: middle
        anchors.left: playButton.right
        anchors.right: timeLabel.visible ? timeLabel.left : options.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        height: 44
        Text {
            objectName: "audioMessage"
            visible: controller.message.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            textFormat: Text.PlainText
            text: controller.message
            font.pixelSize: 12
            color: tone.muted
            elide: Text.ElideRight
        }
        Item {
            id: waveform
            objectName: controller.levels.length > 0 ? "audio-waveform" : "audio-waveform-placeholder"
            visible: controller.message.length === 0
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 24
            Repeater {
                model: waveform.visible ? controller.waveformBars(waveform.width) : []
                Rectangle {
                    required property var modelData
                    readonly property real barHeight: modelData.value * (waveform.height - 2)
                    x: modelData.x - 1
                    y: (waveform.height - barHeight) / 2
                    width: 2
                    height: barHeight
                    radius: 1
                    color: modelData.x <= controller.progress * waveform.width ? tone.accent
                                                                               : Qt.rgba(tone.muted.r, tone.muted.g, tone.muted.b, 0.35)
                }
            }
        }
        Slider {
            id: seekBar
            objectName: "audioSeek"
            visible: waveform.visible
            anchors.fill: parent
            enabled: controller.seekEnabled
            from: 0
            to: controller.barMaximum
            value: controller.barValue
            background: Item {}
            handle: Item {}
            Accessible.name: "Audio progress"
            Accessible.description: controller.progressText
            onPressedChanged: pressed ? controller.beginSeek(value) : controller.commitSeek(value)
            onMoved: controller.updateSeek(value)
        }
    }
    Text {
        id: timeLabel
        objectName: "audioTime"
        visible: controller.message.length === 0
        anchors.right: options.left
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, card.width * 0.3)
        textFormat: Text.PlainText
        text: controller.timeText
        font.pixelSize: 12
        color: tone.muted
        elide: Text.ElideRight
    }
    Item {
        id: options
        objectName: "audioOptions"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: "Audio options"
        AppToolTip {
            visible: optionsHover.hovered
            text: "Audio options"
        }
        Text {
            anchors.centerIn: parent
            text: "\u22EE"
            font.pixelSize: 18
            color: tone.muted
        }
        HoverHandler { id: optionsHover }
        TapHandler { onTapped: menu.openBelow(options) }
    }
    AppMenu {
        id: menu
        width: 260
        AppMenuItem {
            enabled: false
            height: 32
            text: controller.fileName
        }
        AppMenuItem {
            height: 44
            text: "Download original"
            onTriggered: controller.selectAction("download")
        }
        AppMenuItem {
            id: speedRow
            height: speedColumn.implicitHeight + 8
            contentItem: Column {
                id: speedColumn
                x: 4
                spacing: 4
                Text { text: "Playback speed"; font.pixelSize: 12; color: tone.muted }
                Flow {
                    width: menu.width - 16
                    spacing: 4
                    Repeater {
                        model: ["0.75", "1.0", "1.25", "1.5", "2.0"]
                        Rectangle {
                            id: speedButton
                            required property string modelData
                            readonly property bool current: Number(modelData) === controller.speed
                            objectName: "audio-speed-" + modelData
                            width: speedText.implicitWidth + 16
                            height: 30
                            radius: 8
                            color: current ? Qt.rgba(tone.accent.r, tone.accent.g, tone.accent.b, 0.14) : "transparent"
                            enabled: controller.stateLabel.length === 0
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData + "×"
                            Accessible.checked: current
                            Text {
                                id: speedText
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: speedButton.modelData + "×"
                                color: speedButton.current ? tone.accent : tone.muted
                                font.pixelSize: 12
                            }
                            TapHandler {
                                onTapped: {
                                    controller.selectAction(speedButton.modelData)
                                    menu.close()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
