pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Chat
import Osvara.Chat.Controller

// One row of every kind the timeline shows, with a little text in each, a text in every size, weight
// and face the rows use, and the characters answers are written in: the first conversation opened
// then finds the rows' types made, their fonts loaded and, once these are drawn, their pipelines
// built and the body text's glyphs cached.
Column {
    id: warmUp
    objectName: "chatRowsWarmUp"
    required property ChatControllerBase controller
    // How many rows it made: a user's message, a work summary and one answer of each kind.
    readonly property int rows: 2 + answers.count
    // The printable ASCII characters and the typographic ones answers often hold, for the body face
    // alone: every face's glyphs would hold some 14 MiB of glyph textures, most never drawn.
    readonly property string glyphs: {
        let all = ""
        for (let code = 33; code < 127; ++code)
            all += String.fromCharCode(code)
        return all + "‘’“”–—…•→×"
    }
    width: 640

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
    Text {
        textFormat: Text.PlainText
        text: warmUp.glyphs
        font.pixelSize: 15
    }
    // The other faces: italic text, code and the desktop headings.
    Row {
        Text {
            text: "Aa"
            font.pixelSize: 15
            font.italic: true
        }
        Text {
            text: "Aa"
            font.family: "monospace"
            font.pixelSize: 13
        }
        Repeater {
            model: [Font.Normal, Font.Medium]
            delegate: Text {
                required property int modelData
                text: "Aa"
                font.family: "InterDesktop"
                font.pixelSize: 16
                font.weight: modelData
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
