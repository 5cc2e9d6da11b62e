import QtQuick
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared

// A tool notice on one line: its text (with a sweep while it runs), its duration and, while it
// streams, a small spinner.
RowLayout {
    id: row
    property string text: ""
    property string durationLabel: ""
    property bool shimmer: false
    property bool streaming: false
    property bool reducedMotion: false
    // Whether its list shows the row: out of view the sweep is held still.
    property bool inView: true
    spacing: 6
    Item {
        Layout.fillWidth: true
        implicitHeight: label.implicitHeight
        Text {
            id: label
            objectName: "toolRowText"
            width: parent.width
            textFormat: Text.PlainText
            text: row.text
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            color: QentTheme.colors.grey1
        }
        ActivityShimmer {
            objectName: "toolRowSweep"
            anchors.fill: label
            visible: row.shimmer
            running: row.inView
            reducedMotion: row.reducedMotion
        }
    }
    Text {
        objectName: "toolDuration"
        visible: row.durationLabel.length > 0
        Layout.preferredWidth: 34
        horizontalAlignment: Text.AlignRight
        textFormat: Text.PlainText
        text: row.durationLabel
        font.pixelSize: 12
        color: QentTheme.colors.grey1
    }
    OsvaraLoadingIndicator {
        visible: row.streaming
        size: 11
    }
}
