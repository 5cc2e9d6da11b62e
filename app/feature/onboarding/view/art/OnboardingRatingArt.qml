import QtQuick
import Osvara.Onboarding
import Osvara.Shared

// The social-proof step's rating, 280 by 135: the score, five stars and the store's name over the
// laurel.
Item {
    id: art

    implicitWidth: 280
    implicitHeight: 135

    LaurelPainter {

        dark: QentTheme.dark
        objectName: "rating-laurel"
        anchors.fill: parent
        Accessible.ignored: true
    }

    Column {
        anchors.centerIn: parent

        Text {
            objectName: "rating-score"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "5.0"
            color: QentTheme.tokens.neutral100
            font.pixelSize: 56
            font.weight: Font.DemiBold
            lineHeight: 1.1
        }
        Text {
            objectName: "rating-stars"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "★★★★★"
            color: QentTheme.tokens.neutral100
            font.pixelSize: 17
            font.letterSpacing: 3
        }
        Item {
            width: 1
            height: 8
        }
        Text {
            objectName: "rating-store"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "App Store"
            color: QentTheme.tokens.veil70
            font.pixelSize: 12
        }
    }
}
