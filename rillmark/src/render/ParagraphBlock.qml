import QtQuick
import Rillmark

// A paragraph: its rich text and the chips and images drawn in it.
BlockText {
    property var blockData: ({})
    html: blockData.html || ""
    settled: blockData.settled || 0
    objects: blockData.objects || []
}
