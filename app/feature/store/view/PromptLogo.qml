import QtQuick
import Osvara.Shared
import Osvara.Store

// A skill's logo: its http(s) image cropped into a rounded square, or (without one, and while it
// fails) the title's initials on violet. Framed, the square sits at 76% inside a bordered tile.
Item {
    id: root
    objectName: "promptLogo"

    property string title
    property string logoUrl
    property real size: 48
    property bool framed: false

    readonly property real inner: framed ? size * 0.76 : size
    readonly property string initials: PromptLogoText.initials(title)
    readonly property bool drawn: picture.status === RoundedPicture.Ready

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        visible: root.framed
        radius: root.size * 0.14
        color: QentTheme.tokens.neutral12f
        border.width: 1
        border.color: QentTheme.tokens.veil20b
    }
    Rectangle {
        id: square
        anchors.centerIn: parent
        width: root.inner
        height: root.inner
        radius: root.inner * 0.18
        color: QentTheme.tokens.violet68
        Text {
            objectName: "promptLogoInitials"
            anchors.centerIn: parent
            visible: !root.drawn
            text: root.initials
            textFormat: Text.PlainText
            color: AppTheme.tokens(true).neutral100
            font.pixelSize: Math.max(1, root.size * 0.34)
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.5
        }
        RoundedPicture {
            id: picture
            objectName: "promptLogoImage"
            anchors.fill: parent
            source: PromptLogoText.source(root.logoUrl)
            decodeWidth: Math.ceil(root.inner * 2)
            visible: root.drawn
        }
    }
}
