import QtQuick

// Rich text of one block, laid out by Qt's text layout; anchors go to the view's link handling.
Text {
    id: text
    property string html
    property RillmarkBase view
    // Chips and images inside the text, named for assistive technology (they are pictures in the line).
    property var objects: []

    objectName: "blockText"
    text: html
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    color: view.textColor
    linkColor: view.linkColor
    font.family: view.fontFamily
    font.pixelSize: view.fontPixelSize
    font.letterSpacing: view.letterSpacing
    lineHeight: view.bodyLineFactor
    onLinkActivated: link => view.activate(link)

    InlineObjectOverlays {
        model: text.objects
        view: text.view
    }

    HoverHandler {
        cursorShape: text.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
