pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// One assistant row that stands on its own: the answer, a thinking row, a notice, a context
// summary, a scheduled result or an interactive request; the variant comes from the controller.
Item {
    id: bubble
    required property ChatControllerBase controller
    property int variant: RenderItemVariant.Default
    property string text: ""
    // Or the text read in C++ from this row of a list model (its "text" role, and "collapsedText"
    // for a folded summary): a streamed answer reaches its view without a JavaScript copy per chunk.
    property var textModel: null
    property int textRow: -1
    property bool hasText: text.length > 0
    property string title: ""
    property bool isStreaming: false
    property bool showAvatar: false
    property bool collapsible: false
    property string collapsedText: ""
    property string durationLabel: ""
    property bool shimmer: false
    property var attachments: []
    property bool reducedMotion: false
    property bool expanded: false
    property string messageId: ""
    property string itemId: ""
    property scheduledCardView scheduledCard
    property interactiveAskSurface interactiveAsk
    // The part of the bubble its list shows (in the bubble's coordinates).
    property real visibleTop: -1e9
    property real visibleBottom: 1e9
    readonly property bool hasMarker: variant !== RenderItemVariant.Default && variant !== RenderItemVariant.Interactive
                                      && variant !== RenderItemVariant.Thinking
    implicitHeight: body.implicitHeight + (showAvatar ? 6 : 0)

    Item {
        id: body
        y: bubble.showAvatar ? 6 : 0
        width: parent ? parent.width : 0
        implicitHeight: Math.max(content.implicitHeight, marker.visible ? marker.height : 0)
        AssistantMarker {
            id: marker
            visible: bubble.hasMarker && bubble.showAvatar
            information: bubble.variant === RenderItemVariant.Summary
        }
        Column {
            id: content
            // A marker's place is kept where one leads other rows, so the texts line up.
            x: bubble.hasMarker ? 34 : 0
            width: parent ? parent.width - x : 0
            spacing: 0

            // Thinking: a title that opens the whole text.
            ComponentSlot {
                active: bubble.variant === RenderItemVariant.Thinking
                width: parent ? parent.width : 0
                sourceComponent: Component {
                    Item {
                        id: thinking
                        objectName: "thinkingRow"
                        visible: bubble.variant === RenderItemVariant.Thinking
                        width: parent ? parent.width : 0
                        height: implicitHeight
                        implicitHeight: visible ? thinkingColumn.implicitHeight : 0
                        clip: true
                        Behavior on implicitHeight {
                            NumberAnimation { duration: bubble.reducedMotion ? 0 : 250; easing.type: Easing.InOutQuad }
                        }
                        Column {
                            id: thinkingColumn
                            width: parent ? parent.width : 0
                            spacing: 6
                            Row {
                                width: parent ? parent.width : 0
                                spacing: 8
                                Rectangle {
                                    width: 18
                                    height: 18
                                    radius: 9
                                    color: QentTheme.tokens.veil8
                                    Text { anchors.centerIn: parent; text: "✓"; font.pixelSize: 11; color: QentTheme.colors.grey1 }
                                }
                                Text {
                                    objectName: "thinkingTitle"
                                    width: parent ? parent.width - 18 - 16 - 16 : 0
                                    textFormat: Text.PlainText
                                    text: bubble.title
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    font.pixelSize: 14
                                    color: QentTheme.colors.grey1
                                }
                                Chevron {
                                    expanded: bubble.expanded
                                    duration: 180
                                    reducedMotion: bubble.reducedMotion
                                }
                            }
                            MessageNoteMarkdown {
                                objectName: "thinkingText"
                                visible: bubble.expanded && bubble.variant === RenderItemVariant.Thinking
                                x: 26
                                width: parent ? parent.width - 26 : 0
                                text: visible ? bubble.text : ""
                                textModel: visible ? bubble.textModel : null
                                textRow: bubble.textRow
                                color: QentTheme.tokens.neutral74b
                                fontSize: 14
                                lineHeightFactor: 1.55
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: bubble.expanded = !bubble.expanded
                        }
                    }
                }
            }

            ComponentSlot {
                active: bubble.variant === RenderItemVariant.ScheduledResult
                width: parent ? parent.width : 0
                sourceComponent: Component {
                    ScheduledResultCard {
                        visible: bubble.variant === RenderItemVariant.ScheduledResult
                        width: parent ? parent.width : 0
                        height: visible ? implicitHeight : 0
                        result: bubble.scheduledCard
                        onOpened: bubble.controller.page.scheduledResults.openReport(bubble.messageId)
                        onReplied: bubble.controller.page.scheduledResults.reply(bubble.messageId)
                    }
                }
            }

            // An interactive request: the bubble is its surface alone.
            ComponentSlot {
                active: bubble.variant === RenderItemVariant.Interactive
                width: parent ? parent.width : 0
                sourceComponent: Component {
                    InteractiveAskSurface {
                        visible: bubble.variant === RenderItemVariant.Interactive
                        width: parent ? parent.width : 0
                        height: visible ? implicitHeight : 0
                        ask: bubble.interactiveAsk
                    }
                }
            }

            ComponentSlot {
                id: toolSlot
                active: bubble.variant === RenderItemVariant.ToolNotice
                width: parent ? parent.width : 0
                sourceComponent: Component {
                    AiMessageToolRow {
                        id: toolRow
                        visible: bubble.variant === RenderItemVariant.ToolNotice
                        width: parent ? parent.width : 0
                        text: bubble.title
                        durationLabel: bubble.durationLabel
                        shimmer: bubble.shimmer
                        streaming: bubble.isStreaming
                        reducedMotion: bubble.reducedMotion
                        inView: bubble.visibleBottom - body.y - toolSlot.y > 0 && bubble.visibleTop - body.y - toolSlot.y < toolRow.height
                    }
                }
            }

            // A context summary in its card.
            ComponentSlot {
                active: bubble.variant === RenderItemVariant.Summary
                width: parent ? parent.width : 0
                sourceComponent: Component {
                    Rectangle {
                        id: summary
                        objectName: "summaryCard"
                        visible: bubble.variant === RenderItemVariant.Summary
                        width: parent ? parent.width : 0
                        height: visible ? summaryColumn.implicitHeight + 24 : 0
                        radius: 16
                        color: QentTheme.tokens.neutral8Alpha90
                        border.width: 1
                        border.color: QentTheme.tokens.veil10b
                        // A settled summary comes in once per message: it fades in over 180 ms and
                        // rises from 3.5 % of its height over 220 ms; a streaming one when it settles.
                        opacity: 1
                        // The part of its height the card still stands below its place.
                        property real rise: 0
                        transform: Translate { y: summary.rise * summary.height }
                        function enter() {
                            if (bubble.isStreaming)
                                return
                            if (bubble.controller.page.enterSummary(bubble.messageId) && !bubble.reducedMotion)
                                summaryEntry.restart()
                        }
                        Component.onCompleted: enter()
                        Connections {
                            target: bubble
                            function onIsStreamingChanged() { summary.enter() }
                        }
                        ParallelAnimation {
                            id: summaryEntry
                            NumberAnimation {
                                target: summary
                                property: "opacity"
                                from: 0
                                to: 1
                                duration: 180
                                easing.type: Easing.OutCubic
                            }
                            NumberAnimation {
                                target: summary
                                property: "rise"
                                from: 0.035
                                to: 0
                                duration: 220
                                easing.type: Easing.OutCubic
                            }
                        }
                        Column {
                            id: summaryColumn
                            x: 14
                            y: 12
                            width: parent ? parent.width - 28 : 0
                            spacing: 6
                            Text {
                                text: "Context Summary"
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: QentTheme.tokens.neutral64c
                            }
                            MessageNoteMarkdown {
                                objectName: "summaryText"
                                width: parent ? parent.width : 0
                                visible: bubble.hasText && bubble.variant === RenderItemVariant.Summary
                                readonly property bool folded: bubble.collapsible && !bubble.expanded
                                text: !visible ? "" : (folded ? bubble.collapsedText : bubble.text)
                                textModel: visible ? bubble.textModel : null
                                textRow: bubble.textRow
                                textRole: folded ? "collapsedText" : "text"
                                color: QentTheme.tokens.neutral94
                                fontSize: 12.5
                                lineHeightFactor: 1.45
                            }
                            MessageAttachmentStrip {
                                width: parent ? parent.width : 0
                                controller: bubble.controller
                                reducedMotion: bubble.reducedMotion
                                attachments: bubble.variant === RenderItemVariant.Summary ? bubble.attachments : []
                            }
                            Text {
                                objectName: "summaryToggle"
                                visible: bubble.collapsible
                                textFormat: Text.PlainText
                                text: bubble.expanded ? "Show less" : "Show more"
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: QentTheme.dark ? QentTheme.colors.primaryAccent : QentTheme.colors.secondary
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: bubble.collapsible
                            cursorShape: bubble.collapsible ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: bubble.expanded = !bubble.expanded
                        }
                    }
                }
            }

            // The answer, a notice, a scheduled result or a request: Markdown, then the files. An answer
            // that streamed in its work summary brings that view along.
            MarkdownViewHost {
                viewName: "answerText"
                readonly property bool shown: bubble.hasText && (bubble.variant === RenderItemVariant.Default || bubble.variant === RenderItemVariant.Notice
                                                                 || bubble.variant === RenderItemVariant.Scheduled)
                visible: shown
                width: parent ? parent.width : 0
                text: shown ? bubble.text : ""
                textModel: shown ? bubble.textModel : null
                textRow: bubble.textRow
                isStreaming: shown && bubble.isStreaming
                key: bubble.itemId
                visibleTop: bubble.visibleTop - body.y - y
                visibleBottom: bubble.visibleBottom - body.y - y
            }
            Item {
                width: 1
                height: bubble.hasText && bubble.attachments.length > 0 ? (bubble.variant === RenderItemVariant.ToolNotice ? 8 : 12) : 0
            }
            MessageAttachmentStrip {
                width: parent ? parent.width : 0
                controller: bubble.controller
                reducedMotion: bubble.reducedMotion
                attachments: bubble.variant === RenderItemVariant.Summary || bubble.variant === RenderItemVariant.Thinking
                             || bubble.variant === RenderItemVariant.Interactive ? [] : bubble.attachments
            }
            OsvaraLoadingIndicator {
                visible: bubble.variant === RenderItemVariant.Notice && bubble.isStreaming
                size: 10
            }
        }
    }
}
