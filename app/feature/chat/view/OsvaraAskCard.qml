pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// The ask card: one question per step with the navigation under it, and "Stop answering" when the
// form allows it. Everything it shows comes from its controller.
Item {
    id: root
    required property AskCardController card
    property bool reducedMotion: false
    readonly property askCardState s: card.state
    readonly property color accent: QentTheme.tokens.violet70
    signal closeClicked()
    // The pickers of an attachment field; the dialog hands the picked files to the card.
    signal photosRequested()
    signal filesRequested()
    // The desktop has no camera: a picture file stands in for the photo.
    signal cameraRequested()
    objectName: "askCard"
    implicitHeight: column.implicitHeight + 28
    Accessible.role: Accessible.Grouping
    Accessible.name: s.cardLabel

    // On every step change the mascot pulses once and the step left fades out over the new one.
    property int shownStep: -1
    property askCardState shownState
    onSChanged: {
        if (shownStep !== s.stepIndex) {
            if (shownStep >= 0 && !reducedMotion) {
                // the step left, as it was last shown, and inert
                leaving.setSource(Qt.resolvedUrl("AskCardField.qml"),
                                  { card: root.card, s: root.shownState, enabled: false })
                pulse.restart()
                stepChange.restart()
            }
            shownStep = s.stepIndex
        }
        shownState = s
    }
    Component.onCompleted: {
        shownStep = s.stepIndex
        shownState = s
    }

    Connections {
        target: root.card
        function onFocusRequested(focus: bool) {
            if (focus)
                fieldView.focusInput()
            else
                fieldView.releaseFocus()
        }
    }

    ColumnLayout {
        id: column
        x: 18
        y: 14
        width: parent.width - 36
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Image {
                id: mascot
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                source: AppTheme.asset("assets/images/pngs/mascot_face.png")
                sourceSize.width: 80
                fillMode: Image.PreserveAspectFit
                Accessible.role: Accessible.Graphic
                Accessible.name: "Osvara"
                SequentialAnimation {
                    id: pulse
                    NumberAnimation { target: mascot; property: "scale"; from: 1; to: 1.065; duration: 151; easing.type: Easing.OutCubic }
                    NumberAnimation { target: mascot; property: "scale"; to: 1; duration: 209; easing.type: Easing.InOutCubic }
                }
            }
            Text {
                objectName: "askCardTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: root.s.title
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: QentTheme.tokens.neutral94
            }
            AskStepButton {
                objectName: "askCardClose"
                text: "Close"
                glyph: "×"
                onClicked: root.closeClicked()
            }
        }

        // The current step; a change cross-fades the step left and the new one, which slides in
        // from the side it comes from, while the card takes its new height.
        Item {
            id: stepSlot
            Layout.fillWidth: true
            implicitHeight: fieldView.implicitHeight
            clip: stepChange.running
            Behavior on implicitHeight {
                enabled: !root.reducedMotion
                NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
            }

            AskCardField {
                id: fieldView
                width: stepSlot.width
                card: root.card
                onDateRequested: {
                    const parts = root.card.initialDateText().split("-")
                    datePicker.selectedDate = new Date(Number(parts[0]), Number(parts[1]) - 1, Number(parts[2]))
                    datePicker.open()
                }
                onAttachmentRequested: root.pickAttachments()
                transform: Translate { id: slideOffset }
            }
            Loader {
                id: leaving
                objectName: "askLeavingStep"
                width: stepSlot.width
            }
            ParallelAnimation {
                id: stepChange
                NumberAnimation { target: fieldView; property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
                NumberAnimation {
                    target: slideOffset
                    property: "x"
                    from: root.s.stepDirection * 0.055 * fieldView.width
                    to: 0
                    duration: 220
                    easing.type: Easing.OutCubic
                }
                NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; duration: 220; easing.type: Easing.InCubic }
                onFinished: leaving.source = ""
            }
        }

        RowLayout {
            objectName: "askNavigation"
            Layout.fillWidth: true
            spacing: 8
            Item {
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                AskStepButton {
                    objectName: "askPrevious"
                    anchors.centerIn: parent
                    visible: !root.s.isFirst
                    enabled: !root.s.submitting
                    text: "Previous question"
                    glyph: "‹"
                    onClicked: root.card.previousStep()
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Accessible.role: Accessible.StaticText
                Accessible.name: root.s.navigationLabel
                Text {
                    objectName: "askQuestionLine"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: root.s.questionText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: QentTheme.tokens.neutral94
                }
                Text {
                    objectName: "askProgressLine"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: root.s.progressLine
                    font.pixelSize: 12
                    color: QentTheme.tokens.neutral64c
                }
            }
            Item {
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                AskStepButton {
                    objectName: "askNext"
                    anchors.centerIn: parent
                    emphasized: true
                    busy: root.s.submitting
                    reducedMotion: root.reducedMotion
                    enabled: !root.s.submitting
                    text: root.s.nextText
                    glyph: root.s.isLast ? "✓" : "›"
                    onClicked: root.card.continueStep()
                }
            }
        }

        AbstractButton {
            objectName: "askStop"
            visible: root.s.allowDecline
            enabled: !root.s.submitting
            Layout.alignment: Qt.AlignHCenter
            implicitHeight: 32
            implicitWidth: implicitContentWidth + 16
            opacity: enabled ? 1 : 0.4
            Accessible.name: "Stop answering"
            contentItem: Text {
                text: "⊘  Stop answering"
                font.pixelSize: 13
                color: QentTheme.tokens.neutral64c
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: {
                root.card.confirmStopRequested()
                stopSheet.open()
            }
        }
    }

    function pickAttachments() {
        root.card.beginPick()
        root.pickFrom(root.s.capture)
    }
    function pickFrom(capture: int) {
        switch (capture) {
        case AskCapture.Camera:
            root.cameraRequested()
            break
        case AskCapture.Gallery:
            root.photosRequested()
            break
        case AskCapture.Files:
            root.filesRequested()
            break
        default:
            pickSheet.open()
        }
    }

    AskStopSheet {
        id: stopSheet
        parent: root.Window.window ? root.Window.window.contentItem : root
        onDiscard: root.card.decline()
    }

    AskDatePickerDialog {
        id: datePicker
        parent: root.Window.window ? root.Window.window.contentItem : root
        onPicked: date => root.card.pickDateText(date.getFullYear() + "-" + String(date.getMonth() + 1).padStart(2, "0")
                                                 + "-" + String(date.getDate()).padStart(2, "0"))
    }

    AskPickSheet {
        id: pickSheet
        parent: root.Window.window ? root.Window.window.contentItem : root
        onChosen: capture => root.pickFrom(capture)
    }

}
