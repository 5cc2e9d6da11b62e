pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Chat
import Osvara.Chat.Controller

// One row of every kind the timeline shows, with a little text in each, made off screen: the first
// conversation opened then finds the rows' types made and their fonts' sizes and weights loaded.
Column {
    id: warmUp
    objectName: "chatRowsWarmUp"
    required property ChatControllerBase controller
    // How many rows it made: a user's message, a work summary and one answer of each kind.
    readonly property int rows: 2 + answers.count
    width: 640
    visible: false

    UserMessageBubble {
        width: warmUp.width
        controller: warmUp.controller
        text: "Warm-up"
        reducedMotion: true
    }
    WorkSummaryGroup {
        width: warmUp.width
        controller: warmUp.controller
        durationText: "1m 5s"
        reducedMotion: true
    }
    // The sizes and weights the rows' texts are set in, each loaded once.
    Repeater {
        model: [11, 12, 13, 14, 15, 16, 17, 18, 22, 24]
        delegate: Row {
            id: sized
            required property int modelData
            Repeater {
                model: [Font.Normal, Font.Medium, Font.DemiBold, Font.Bold]
                delegate: Text {
                    required property int modelData
                    text: "Aa"
                    font.pixelSize: sized.modelData
                    font.weight: modelData
                }
            }
        }
    }
    Repeater {
        id: answers
        model: [RenderItemVariant.Default, RenderItemVariant.Notice, RenderItemVariant.Thinking,
                RenderItemVariant.ToolNotice, RenderItemVariant.Summary]
        delegate: AIMessageBubble {
            required property int modelData
            width: warmUp.width
            controller: warmUp.controller
            variant: modelData
            text: "Warm-up with **bold**, *italic* and `code`."
            title: "Warm-up"
            durationLabel: "5s"
            showAvatar: true
            reducedMotion: true
        }
    }
}
