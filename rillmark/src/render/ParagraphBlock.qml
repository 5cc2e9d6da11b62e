import QtQuick
import Rillmark

// A paragraph: its rich text and the chips and images drawn in it.
BlockText {
    property var blockData: ({})
    html: blockData.html || ""
    objects: blockData.objects || []
}
