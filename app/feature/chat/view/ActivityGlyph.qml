import QtQuick
import Osvara.Shared

// The icon of a work step, by the name the controller gives it.
Text {
    id: glyph
    property string icon: "command"
    property bool failed: false
    readonly property var glyphs: ({
        "document": "▤", "folder": "▭", "magnifier": "⌕", "pencil": "✎", "command": "⌘", "globe": "◍",
        "stars": "✦", "hammer": "⚒", "checkCircle": "✓", "uploadCircle": "⇧", "paperPlane": "➤",
        "shieldCheck": "⛨", "circlingArrows": "⟳", "lightbulbFilled": "✺", "book": "❐"
    })
    textFormat: Text.PlainText
    text: failed ? "⚠" : (glyphs[icon] !== undefined ? glyphs[icon] : "⌘")
    font.pixelSize: 13
    color: failed ? QentTheme.tokens.orange53 : QentTheme.colors.grey1
    horizontalAlignment: Text.AlignHCenter
    width: 16
}
