pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// The open conversation's timeline: its render items in a list that follows the newest row,
// pages in older history near the top, and tells the list's rules what shows.
Item {
    id: messages
    required property ChatControllerBase controller
    property real bottomInset: 0
    property bool reducedMotion: false
    readonly property chatUiState ui: controller.state
    readonly property ChatMessageList rules: controller.page.list
    readonly property bool loadingConversation: ui.loadingMessages && !ui.hasMessages

    onBottomInsetChanged: rules.bottomInsetChanged()

    OsvaraLoadingIndicator {
        objectName: "loadingConversation"
        anchors.centerIn: parent
        visible: messages.loadingConversation
        size: 24
        label: "Loading conversation..."
    }
    OsvaraLoadingIndicator {
        anchors.centerIn: parent
        visible: !messages.loadingConversation && list.count === 0 && messages.ui.loadingMessages
        size: 18
    }
    EmptyChatState {
        objectName: "emptyChat"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -messages.bottomInset / 2
        visible: !messages.ui.loadingMessages && list.count === 0
        greeting: messages.controller.page.greeting
    }

    PolishPass {
        id: followPass
        onRan: messages.rules.runScheduledFollow()
    }

    ListView {
        id: list
        objectName: "rowList"
        anchors.fill: parent
        visible: !messages.loadingConversation
        clip: true
        spacing: 14
        topMargin: 8
        bottomMargin: messages.bottomInset + 44
        model: messages.controller.items
        boundsBehavior: Flickable.StopAtBounds
        // Rows kept laid out around the view keep their settled heights, so a follow pass lands on
        // the real end rather than on one estimated from rows built again. Each kept row holds all
        // its views (a few hundred KB of heap), so the list keeps a screen and a half each way, not
        // more; with less, rows made at the edges while an answer grows move a following list twice.
        cacheBuffer: 1200
        property real lastContentY: 0
        // While a follow pass moves the view its steps are not reported, only where it ends.
        property bool positioning: false

        function fromTop() { return contentY - originY + topMargin }
        function fromEnd() { return Math.max(0, (originY + contentHeight + bottomMargin) - (contentY + height)) }

        function report() {
            if (positioning)
                return
            const towardsOlder = contentY < lastContentY
            lastContentY = contentY
            messages.rules.scrolled(fromTop(), fromEnd(), towardsOlder, dragging || flicking || moving)
        }
        onContentYChanged: report()
        onContentHeightChanged: if (!positioning) messages.rules.contentResized(fromTop(), fromEnd())
        onHeightChanged: messages.rules.viewportResized(height)

        function endY() { return Math.max(originY - topMargin, originY + contentHeight + bottomMargin - height) }
        // The end takes the bottom margin in, so the newest row stands above the footer. Without the
        // last row laid out the list lays it out first, as the rows far above are only estimated. The
        // end is a whole pixel: the list moves a fractional position to one when it lays out again,
        // which would move (and repaint) the whole view once more.
        function toEnd() {
            positioning = true
            if (itemAtIndex(count - 1) === null)
                positionViewAtEnd()
            contentY = Math.round(endY())
            positioning = false
            report()
        }

        NumberAnimation {
            id: followAnimation
            target: list
            property: "contentY"
            duration: 180
            easing.type: Easing.OutCubic
            // Rows laid out on the way change the estimated end: the pass ends at the real one.
            onFinished: if (messages.rules.following) list.toEnd()
        }

        Connections {
            target: messages.rules
            // A pass asked for while the list lays out its frame (its content grew) moves the view in
            // that frame, so the frame is drawn once, moved, not unmoved and then moved.
            function onFollowScheduled() { followPass.request() }
            function onFollowRequested(animate) {
                if (list.count === 0)
                    return
                followAnimation.stop()
                if (animate && !messages.reducedMotion) {
                    followAnimation.to = Math.round(list.endY())
                    followAnimation.start()
                } else {
                    list.toEnd()
                }
            }
        }

        delegate: Item {
            id: timelineRow
            required property int index
            required property string itemId
            required property int kind
            required property int variant
            // An assistant row's text is read by its Markdown view from the model in C++.
            required property bool hasText
            required property string userText
            required property bool isStreaming
            required property bool failed
            required property var attachments
            required property bool showAvatar
            required property bool inReadingColumn
            required property string messageId
            required property string actionKey
            required property string conversationId
            required property bool seenTracked
            required property string title
            required property bool collapsible
            required property string collapsedText
            required property string durationLabel
            required property bool shimmer
            required property bool workActive
            required property double workStartedAt
            required property string workDuration
            required property WorkEntriesModel workEntries
            required property scheduledCardView scheduledCard
            required property userMessageView userView
            required property interactiveAskSurface interactiveAsk
            objectName: "item-" + itemId
            width: ListView.view.width
            height: content.height
            readonly property real columnWidth: inReadingColumn ? Math.min(940, width - 28) : width - 20
            // The part of the row the list shows, in the row's coordinates: a long answer draws
            // only the blocks near it.
            readonly property real viewTop: list.contentY - y
            readonly property real viewBottom: list.contentY + list.height - y

            ComponentSlot {
                id: content
                x: timelineRow.inReadingColumn ? (timelineRow.width - timelineRow.columnWidth) / 2 : 10
                width: timelineRow.columnWidth
                sourceComponent: {
                    switch (timelineRow.kind) {
                    case RenderItemKind.Work:
                        return workComponent
                    case RenderItemKind.User:
                        return userComponent
                    default:
                        return assistantComponent
                    }
                }
            }
            Component {
                id: workComponent
                WorkSummaryGroup {
                    width: content.width
                    controller: messages.controller
                    active: timelineRow.workActive
                    startedAt: timelineRow.workStartedAt
                    durationText: timelineRow.workDuration
                    entries: timelineRow.workEntries
                    reducedMotion: messages.reducedMotion
                    visibleTop: timelineRow.viewTop
                    visibleBottom: timelineRow.viewBottom
                }
            }
            Component {
                id: userComponent
                UserMessageBubble {
                    width: content.width
                    controller: messages.controller
                    text: timelineRow.userText
                    failed: timelineRow.failed
                    attachments: timelineRow.attachments
                    showAvatar: timelineRow.showAvatar
                    messageId: timelineRow.actionKey
                    view: timelineRow.userView
                    reducedMotion: messages.reducedMotion
                }
            }
            Component {
                id: assistantComponent
                AIMessageBubble {
                    width: content.width
                    controller: messages.controller
                    variant: timelineRow.variant
                    textModel: messages.controller.items
                    textRow: timelineRow.index
                    hasText: timelineRow.hasText
                    title: timelineRow.title
                    isStreaming: timelineRow.isStreaming
                    showAvatar: timelineRow.showAvatar
                    collapsible: timelineRow.collapsible
                    collapsedText: timelineRow.collapsedText
                    durationLabel: timelineRow.durationLabel
                    shimmer: timelineRow.shimmer
                    attachments: timelineRow.attachments
                    reducedMotion: messages.reducedMotion
                    messageId: timelineRow.actionKey
                    itemId: timelineRow.itemId
                    scheduledCard: timelineRow.scheduledCard
                    interactiveAsk: timelineRow.interactiveAsk
                    visibleTop: timelineRow.viewTop
                    visibleBottom: timelineRow.viewBottom
                }
            }

            // How much of a final answer shows, for the seen reports.
            readonly property real visibleHeight: {
                if (!seenTracked)
                    return 0
                const top = Math.max(y, list.contentY)
                const bottom = Math.min(y + height, list.contentY + list.height - list.bottomMargin + 44)
                return Math.max(0, bottom - top)
            }
            onVisibleHeightChanged: if (timelineRow.seenTracked) messages.rules.answerVisibility(timelineRow.conversationId, timelineRow.messageId, timelineRow.visibleHeight, timelineRow.height)
            Component.onCompleted: if (timelineRow.seenTracked) messages.rules.answerVisibility(timelineRow.conversationId, timelineRow.messageId, timelineRow.visibleHeight, timelineRow.height)
        }
    }

    // The older history's state at the top.
    Item {
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: childrenRect.width
        height: childrenRect.height
        opacity: messages.rules.olderLoadFailed || messages.rules.olderSpinnerVisible ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: messages.reducedMotion ? 0 : 120 }
        }
        AbstractButton {
            id: retryChip
            objectName: "olderRetry"
            visible: messages.rules.olderLoadFailed
            implicitWidth: retryRow.implicitWidth + 24
            implicitHeight: 32
            onClicked: messages.rules.retryOlder()
            background: Rectangle {
                radius: 16
                color: QentTheme.colors.surfaceBackground
                border.width: 1
                border.color: QentTheme.colors.stroke
            }
            contentItem: Row {
                id: retryRow
                spacing: 8
                Text { text: "Couldn’t load earlier"; font.pixelSize: 13; color: QentTheme.colors.grey1; anchors.verticalCenter: parent.verticalCenter }
                Text { text: "Retry"; font.pixelSize: 13; font.bold: true; color: QentTheme.colors.foreground; anchors.verticalCenter: parent.verticalCenter }
            }
        }
        Rectangle {
            objectName: "olderSpinner"
            visible: !messages.rules.olderLoadFailed && messages.rules.olderSpinnerVisible
            width: 28
            height: 28
            radius: 14
            color: QentTheme.colors.surfaceBackground
            Accessible.name: "Loading earlier messages"
            OsvaraLoadingIndicator {
                anchors.centerIn: parent
                size: 14
            }
        }
    }

    // The list's end fades out under the footer that floats over it.
    BottomContentFade {
        objectName: "timelineFade"
        visible: messages.bottomInset > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        coveredHeight: messages.bottomInset
        fadeExtent: 32
    }

    // The jump to the newest row.
    AbstractButton {
        objectName: "jumpToLatest"
        visible: messages.rules.jumpButtonShown && list.count > 0
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.bottom: parent.bottom
        anchors.bottomMargin: messages.bottomInset + 10
        implicitWidth: 36
        implicitHeight: 36
        onClicked: messages.rules.jumpToLatest()
        background: Rectangle {
            radius: 18
            color: QentTheme.colors.surfaceBackground
            border.width: 1
            border.color: QentTheme.colors.stroke
        }
        contentItem: Text {
            text: "↓"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 16
            color: QentTheme.colors.foreground
        }
    }
}
