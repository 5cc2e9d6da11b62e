import QtQuick
import Osvara.Shared

// An open conversation without a row to show: the mascot and the greeting.
Column {
    id: empty
    property string greeting: "What should we work on?"
    spacing: 18
    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 50
        height: 50
        source: AppTheme.asset("assets/images/pngs/mascot_face.png")
        sourceSize.width: 100
        sourceSize.height: 100
        fillMode: Image.PreserveAspectFit
    }
    Text {
        objectName: "greeting"
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.PlainText
        text: empty.greeting
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 22
        font.weight: Font.DemiBold
        color: QentTheme.colors.foreground
    }
}
