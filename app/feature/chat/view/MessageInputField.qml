pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared
import Osvara.Chat.Controller

// The composer: the drop line, the reply banner, the attachment chips, the dictation row or error
// line, the text field with the add and action buttons, and the glow ring while it has focus. It
// binds to its composer controller and hands it every change, key, drop and press.
Item {
    id: field
    objectName: "messageInputField"

    required property ChatComposerController composer
    // The platform asks for no animations.
    property bool reducedMotion: false
    // What the card floats over, drawn frosted behind it, and where the field's top-left corner
    // lies over it.
    property Item backdrop: null
    property point backdropOrigin: Qt.point(0, 0)
    readonly property composerState ui: composer.state
    readonly property bool pickerOpen: composer.mentions !== null && composer.mentions.state.isPickerOpen
    readonly property var tone: QentTheme.colors
    readonly property color accentColor: QentTheme.colors.primaryAccent
    readonly property color lavenderColor: QentTheme.tokens.violet76
    // Strength of the typing emphasis, 0..1 over 300 ms.
    property real typingStrength: ui.typing ? 1 : 0
    Behavior on typingStrength {
        NumberAnimation { duration: 300 }
    }

    // The user asked to choose files (or pictures and videos) to attach.
    signal attachRequested
    signal mediaRequested

    // The control the running lesson's tip points at.
    function lessonTipTarget(): Item {
        if (field.ui.lessonTip === LessonTipTarget.AddButton)
            return attachButton
        if (field.ui.lessonTip === LessonTipTarget.Schedule)
            return sheet.scheduleItem
        return field.ui.lessonTip === LessonTipTarget.Picker ? pickerSlot : card
    }
    function focusInput() {
        input.forceActiveFocus()
    }

    // The add button: the popover over the window, anchored on the button's top-left corner.
    function showQuickActions() {
        const window = field.Window.window
        if (!window)
            return
        const corner = attachButton.mapToItem(null, 0, 0)
        const shown = attachButton.visible && corner.x >= 0 && corner.y >= 0
                      && corner.x <= window.width && corner.y <= window.height
        field.composer.openQuickActions(window.width, window.height, corner.x, corner.y, shown)
    }

    implicitHeight: column.implicitHeight + 14

    Connections {
        target: field.composer
        function onTextReplaced(text: string, caret: int) {
            mentionDocument.setRawText(text)
            input.cursorPosition = caret
            field.composer.edit(mentionDocument.rawText(), input.selectionStart, input.selectionEnd)
        }
        function onFocusRequested(focus: bool) {
            if (focus)
                Qt.callLater(field.focusInput)
            else
                input.focus = false
        }
    }

    DropArea {
        id: dropArea
        objectName: "composerDropArea"
        anchors.fill: parent
        onEntered: (drag) => {
            drag.accepted = drag.hasUrls
            if (drag.hasUrls)
                field.composer.setDragging(true)
        }
        onExited: field.composer.setDragging(false)
        onDropped: (drop) => {
            field.composer.drop(drop.urls)
            drop.accept()
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        spacing: 8

        // The agents matching the typed "@" query, above the card.
        Item {
            id: pickerSlot
            objectName: "pickerSlot"
            Layout.fillWidth: true
            Layout.maximumWidth: 940
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 4
            implicitHeight: field.pickerOpen ? mentionPicker.implicitHeight : 0
            visible: implicitHeight > 0
            clip: true
            Behavior on implicitHeight {
                NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
            }
            MiniAppMentionPicker {
                id: mentionPicker
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: field.pickerOpen
                composer: field.composer
                glowOn: field.ui.focused
                glowProgress: glow.progress
            }
        }

        Text {
            objectName: "composerDropHint"
            visible: field.ui.dragging
            Layout.alignment: Qt.AlignHCenter
            text: "Drop files to attach to this work"
            font.pixelSize: 13
            color: field.tone.grey1
        }

        Rectangle {
            id: card
            objectName: "composerCard"
            Layout.fillWidth: true
            Layout.maximumWidth: 940
            Layout.alignment: Qt.AlignHCenter
            implicitHeight: cardColumn.implicitHeight + 19
            radius: 18
            color: field.backdrop ? QentTheme.tokens.neutral12Alpha80 : QentTheme.tokens.neutral12f
            border.width: 1
            border.color: field.ui.focused ? "transparent" : QentTheme.tokens.neutral22

            // The frosted surface under the card, kept inside its rounded corners.
            BackdropBlur {
                readonly property real inset: Math.ceil(card.radius * (1 - Math.SQRT1_2))
                visible: field.backdrop !== null
                anchors.fill: parent
                anchors.margins: inset
                backdrop: field.backdrop
                origin: Qt.point(field.backdropOrigin.x + column.x + card.x + inset,
                                 field.backdropOrigin.y + column.y + card.y + inset)
            }

            // The focused card's soft accent shadow, growing with the typing emphasis.
            Repeater {
                model: field.ui.focused ? 3 : 0
                Rectangle {
                    required property int index
                    readonly property real spread: 0.2 * field.typingStrength
                                                   + (index + 1) * (2 + 2 * field.typingStrength) / 3
                    objectName: "composerShadow"
                    z: -1
                    anchors.centerIn: parent
                    width: card.width + 2 * spread
                    height: card.height + 2 * spread
                    radius: card.radius + spread
                    color: AppTheme.withAlpha(QentTheme.tokens.violet70, 0.005 + 0.02 * field.typingStrength)
                }
            }
            GlowingBorder {
                id: glow
                objectName: "composerGlow"
                anchors.fill: parent
                active: field.ui.focused
                borderRadius: 18
                strokeWidth: 1.1 + 0.4 * field.typingStrength
                colors: [AppTheme.withAlpha(QentTheme.tokens.violet70, 0.12 + 0.2 * field.typingStrength),
                         AppTheme.withAlpha(QentTheme.tokens.violet76Alpha24, 0.14 + 0.24 * field.typingStrength),
                         QentTheme.tokens.violet70Alpha0, QentTheme.tokens.violet70Alpha0,
                         AppTheme.withAlpha(QentTheme.tokens.violet70, 0.12 + 0.2 * field.typingStrength)]
                NumberAnimation on progress {
                    running: field.ui.focused
                    from: 0
                    to: 1
                    loops: Animation.Infinite
                    duration: field.ui.typing ? 1200 : 3500
                }
            }

            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.leftMargin: 15
                anchors.topMargin: 10
                anchors.rightMargin: 11
                anchors.bottomMargin: 9
                spacing: 10

                // The scheduled task being answered.
                RowLayout {
                    objectName: "composerReplyBanner"
                    visible: field.ui.replying
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        text: "↩"
                        color: field.tone.grey1
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "composerReplyText"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: "Replying to " + field.ui.replyTaskName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        color: field.tone.foreground
                    }
                    ComposerIconButton {
                        glyph: "×"
                        label: "Stop replying to scheduled task"
                        composer: field.composer
                        onActivated: field.composer.dismissReply()
                    }
                }

                Flow {
                    objectName: "composerChips"
                    visible: chips.count > 0
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        id: chips
                        model: field.composer.attachments
                        delegate: MessageAttachmentChip {
                            composer: field.composer
                        }
                    }
                }

                // A dictation that failed, with what may be done about it.
                RowLayout {
                    objectName: "dictationError"
                    visible: field.ui.dictationPhase === ComposerDictation.Error
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        text: "⚠"
                        color: QentTheme.tokens.orange53
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "dictationErrorText"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: field.ui.dictationMessage
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: field.tone.foreground
                    }
                    ChatPillButton {
                        objectName: "dictationSettings"
                        visible: field.ui.dictationAction === DictationErrorAction.Settings
                        text: "Settings"
                        onClicked: field.composer.openMicrophoneSettings()
                    }
                    ChatPillButton {
                        objectName: "dictationRetry"
                        visible: field.ui.dictationAction === DictationErrorAction.Retry
                        text: "Retry"
                        onClicked: field.composer.retryDictation()
                    }
                    ComposerIconButton {
                        glyph: "×"
                        label: "Dismiss"
                        composer: field.composer
                        onActivated: field.composer.cancelDictation()
                    }
                }

                DictationRow {
                    objectName: "dictationRow"
                    visible: field.ui.dictationPhase === ComposerDictation.Recording || field.ui.dictationPhase === ComposerDictation.Transcribing
                    Layout.fillWidth: true
                    composer: field.composer
                }

                ScrollView {
                    visible: !dictationRowVisible.value
                    Layout.fillWidth: true
                    // 2 to 8 lines of 14.5 px at line height 1.5, then it scrolls
                    Layout.preferredHeight: Math.min(8 * 21.75, Math.max(2 * 21.75, input.implicitHeight))
                    TextArea {
                        id: input
                        objectName: "messageInput"
                        placeholderText: field.ui.hintText
                        placeholderTextColor: field.tone.grey1
                        wrapMode: TextArea.Wrap
                        font.family: "InterDesktop"
                        font.pointSize: 10.875 // 14.5 px at 96 dpi
                        color: field.tone.foreground
                        background: null
                        padding: 0
                        Accessible.name: "composer-text-field"
                        // The field's document shows each agent token as a chip.
                        MentionTextDocument {
                            id: mentionDocument
                            document: input.textDocument
                            composer: field.composer
                            dark: input.QentTheme.dark
                        }
                        function report() {
                            if (!mentionDocument.replacing())
                                field.composer.edit(mentionDocument.rawText(), selectionStart, selectionEnd)
                        }
                        onTextChanged: report()
                        onCursorPositionChanged: report()
                        onSelectionStartChanged: report()
                        onSelectionEndChanged: report()
                        onActiveFocusChanged: field.composer.setFocused(activeFocus)
                        Keys.onPressed: (event) => {
                            // A selection with chips is copied as it is sent: "@" and the agent id.
                            if ((event.key === Qt.Key_C || event.key === Qt.Key_X)
                                    && (event.modifiers & Qt.ControlModifier)
                                    && mentionDocument.copySelection(selectionStart, selectionEnd)) {
                                if (event.key === Qt.Key_X)
                                    remove(selectionStart, selectionEnd)
                                event.accepted = true
                                return
                            }
                            event.accepted = field.composer.handleKey(event.key, event.modifiers, event.isAutoRepeat)
                        }
                    }
                }

                RowLayout {
                    visible: !dictationRowVisible.value
                    Layout.fillWidth: true
                    ComposerIconButton {
                        id: attachButton
                        objectName: "attachButton"
                        glyph: "+"
                        label: "Add attachment or action"
                        composer: field.composer
                        onActivated: field.showQuickActions()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    ComposerActionButton {
                        composer: field.composer
                    }
                }
            }
        }
    }

    QtObject {
        id: dictationRowVisible
        readonly property bool value: field.ui.dictationPhase === ComposerDictation.Recording
                                      || field.ui.dictationPhase === ComposerDictation.Transcribing
    }

    AppDialog {
        id: dictationNotice
        objectName: "dictationNotice"
        visible: field.ui.privacyNoticeOpen
        modal: true
        width: 400
        x: (field.width - width) / 2
        y: -implicitHeight - 16
        title: "Voice dictation"
        closePolicy: Popup.NoAutoClose
        contentItem: Text {
            text: "Your recording is sent securely to our transcription provider, converted to editable text, and then deleted. It is not attached to your message."
            wrapMode: Text.Wrap
            font: dictationNotice.font
            color: dictationNotice.tone.text
        }
        footer: DialogButtonBox {
            padding: 16
            spacing: 8
            background: Item {}
            AppDialogButton {
                text: "Not now"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            AppDialogButton {
                text: "Continue"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: field.composer.answerPrivacyNotice(true)
        onRejected: field.composer.answerPrivacyNotice(false)
    }

    // The quick actions, over a faint barrier; every way out tells the composer.
    AppPopup {
        id: quickActions
        objectName: "quickActionsPopover"
        parent: T.Overlay.overlay
        visible: field.ui.quickActionsOpen
        modal: true
        dim: true
        padding: 0
        width: field.ui.quickActionsWidth
        height: Math.min(field.ui.quickActionsMaxHeight, sheetScroll.contentHeight)
        x: field.ui.quickActionsLeft
        y: (parent ? parent.height : 0) - field.ui.quickActionsBottom - height
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        T.Overlay.modal: Rectangle {
            color: QentTheme.tokens.shade7
            Accessible.name: "Close add menu"
        }
        onClosed: field.composer.closeQuickActions()
        // Each opening starts with the agent rail closed.
        onAboutToShow: sheet.agentsOpen = false
        // The share of its height by which it rises into place. Animated apart from y, so the
        // rise never pins y to a place computed before the popover's size came in.
        property real rise: 0
        enter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
                NumberAnimation { property: "rise"; from: 0.025; to: 0; duration: 150; easing.type: Easing.OutCubic }
            }
        }
        background: Rectangle {
            radius: 16
            color: QentTheme.tokens.neutral11c
            border.width: 1
            border.color: QentTheme.tokens.neutral21b
            transform: Translate { y: quickActions.height * quickActions.rise }
            OverlayTapBarrier {}
        }
        contentItem: Flickable {
            id: sheetScroll
            transform: Translate { y: quickActions.height * quickActions.rise }
            clip: true
            contentHeight: sheet.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            QuickActionSheet {
                id: sheet
                width: sheetScroll.width
                composer: field.composer
                onCloseRequested: field.composer.closeQuickActions()
                onMediaRequested: field.mediaRequested()
                onFilesRequested: field.attachRequested()
            }
        }
    }
    // The running lesson's tip beside the composer, its picker, its add button or the open sheet's
    // "Schedule" row.
    ProductEducationTipAnchor {
        target: field.lessonTipTarget()
        active: field.ui.lessonTip !== LessonTipTarget.None
        title: field.ui.lessonTipTitle
        message: field.ui.lessonTipMessage
        showMentionGlyph: field.ui.lessonTipMention
        reducedMotion: field.reducedMotion
        onDismissed: field.composer.closeLesson()
    }
}
