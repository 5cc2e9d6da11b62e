import QtQuick
import Osvara.Shared

// A toast's title or message, as its description says: colour, size, weight, line limit.
Text {
    id: label
    required property snackbarText spec

    textFormat: Text.PlainText
    text: spec.text
    color: spec.color
    font.family: "Inter"
    font.pixelSize: Math.round(spec.pixelSize)
    font.weight: spec.weight
    wrapMode: spec.maxLines === 1 ? Text.NoWrap : Text.Wrap
    maximumLineCount: spec.maxLines > 0 ? spec.maxLines : 100000
    elide: spec.maxLines > 0 ? Text.ElideRight : Text.ElideNone
}
