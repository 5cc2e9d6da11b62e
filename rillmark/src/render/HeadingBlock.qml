import QtQuick
import Rillmark

// A heading: rich text in the view's heading face, sized by its level.
BlockText {
    property var blockData: ({})
    readonly property int level: blockData.level || 1
    html: blockData.html || ""
    objects: blockData.objects || []
    color: view.headingColor
    fontFamily: view.headingFamily
    fontWeight: view.headingWeight
    fontPixelSize: view.headingSizes[Math.max(0, Math.min(5, level - 1))]
    letterSpacing: view.headingLetterSpacing
    lineHeight: view.headingLineFactor
}
