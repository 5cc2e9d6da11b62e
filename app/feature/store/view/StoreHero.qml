import QtQuick
import QtQuick.Layouts
import Osvara.Store
import Osvara.Shared

// The featured banner, 238 high: its cover or accent under a darkening gradient, the label, the
// title, the summary, the byline and the "Open" or "Get" pill; the logo only without a cover.
Rectangle {
    id: hero
    objectName: "storeHero"
    required property storeCard card
    required property string label
    signal opened

    implicitHeight: 238
    radius: 18
    color: card.accent
    clip: true

    StoreCover {
        anchors.fill: parent
        address: hero.card.coverUrl
    }
    Rectangle {
        anchors.fill: parent
        radius: hero.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: AppTheme.tokens(true).shade85 }
            GradientStop { position: 1; color: AppTheme.tokens(true).shade20 }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: hero.opened()
    }
    RowLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 20
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                objectName: "storeHeroLabel"
                text: hero.label
                textFormat: Text.PlainText
                color: AppTheme.tokens(true).veil80
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 1
            }
            Text {
                objectName: "storeHeroTitle"
                Layout.fillWidth: true
                text: hero.card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.tokens(true).neutral100
                font.pixelSize: 28
                font.weight: Font.Bold
            }
            Text {
                Layout.fillWidth: true
                text: hero.card.summary
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                maximumLineCount: 2
                color: AppTheme.tokens(true).veil90
                font.pixelSize: 14
            }
            Text {
                Layout.fillWidth: true
                text: hero.card.cardByline
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.tokens(true).veil70b
                font.pixelSize: 12
            }
            Rectangle {
                Layout.topMargin: 6
                implicitWidth: pill.implicitWidth + 28
                implicitHeight: 32
                radius: 16
                color: AppTheme.tokens(true).neutral100
                Text {
                    id: pill
                    objectName: "storeHeroPill"
                    anchors.centerIn: parent
                    text: hero.card.owned ? "Open" : (hero.card.credits < 1 ? "Get · Free" : "Get · " + hero.card.credits + " credits")
                    textFormat: Text.PlainText
                    color: AppTheme.colors(true).background
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }
        StoreItemLogo {
            visible: hero.card.showsLogo
            card: hero.card
            size: 100
        }
    }
}
