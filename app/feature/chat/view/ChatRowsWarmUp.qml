pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Chat
import Osvara.Chat.Controller

// One row of every kind the timeline shows, with a little text in each, a text in every size, weight
// and face the rows use, and the characters answers are written in: the first conversation opened
// then finds the rows' types made, their fonts loaded and, once these are drawn, their pipelines
// built and their faces' glyphs cached.
Column {
    id: warmUp
    objectName: "chatRowsWarmUp"
    required property ChatControllerBase controller
    // How many rows it made: a user's message, a work summary and one answer of each kind.
    readonly property int rows: 2 + answers.count
    // The printable ASCII characters and the typographic ones answers often hold, set in every face.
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
    // Every face the rows' texts are set in: the body face in each weight and italic, code and the
    // desktop headings, each with the characters, so their glyphs are cached once these are drawn.
    // One face is shown per frame swapped, as each one's glyphs take a frame of the render thread.
    property int facesShown: 0
    // Set once a frame synced with every face shown has been swapped (the first swap after the last
    // face may close a frame synced before it, so the second one counts).
    readonly property bool facesDrawn: facesShown >= faces.count + 2
    Connections {
        target: warmUp.facesDrawn || !warmUp.visible ? null : warmUp.Window.window
        function onFrameSwapped() {
            warmUp.facesShown += 1
            warmUp.Window.window.update()
        }
    }
    Repeater {
        id: faces
        model: [{family: "", weight: Font.Normal, italic: false}, {family: "", weight: Font.Medium, italic: false},
                {family: "", weight: Font.DemiBold, italic: false}, {family: "", weight: Font.Bold, italic: false},
                {family: "", weight: Font.Normal, italic: true}, {family: "monospace", weight: Font.Normal, italic: false},
                {family: "InterDesktop", weight: Font.Normal, italic: false},
                {family: "InterDesktop", weight: Font.Medium, italic: false}]
        delegate: Text {
            required property var modelData
            required property int index
            visible: index < warmUp.facesShown
            textFormat: Text.PlainText
            text: warmUp.glyphs
            font.family: modelData.family.length > 0 ? modelData.family : Qt.application.font.family
            font.pixelSize: 15
            font.weight: modelData.weight
            font.italic: modelData.italic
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
