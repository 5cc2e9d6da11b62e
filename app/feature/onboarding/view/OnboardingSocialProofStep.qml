import QtQuick
import Osvara.Shared

// The last step: people and a rating over a testimonial card and how many use Osvara.
OnboardingConversationLayout {
    id: step

    topInset: 12

    visual: Column {
        width: parent ? parent.width : 0
        spacing: 8
        OnboardingPeopleArt {
            objectName: "onboarding-people-art"
            width: parent.width
        }
        OnboardingRatingArt {
            objectName: "onboarding-rating-art"
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }

    body: Column {
        width: parent ? parent.width : 0
        topPadding: 20

        Rectangle {
            objectName: "testimonial-card"
            width: parent.width
            height: card.implicitHeight + 48
            radius: 20
            color: QentTheme.colors.surfaceBackground
            border.width: 1
            border.color: QentTheme.tokens.neutral20d

            Column {
                id: card
                x: 24
                y: 24
                width: parent.width - 48

                Text {
                    width: parent.width
                    text: "Awesome App"
                    wrapMode: Text.WordWrap
                    color: QentTheme.tokens.neutral100
                    font.family: "Inter"
                    font.pixelSize: 21
                    font.weight: Font.Medium
                }
                Item { width: 1; height: 16 }
                Text {
                    objectName: "testimonial-quote"
                    width: parent.width
                    text: "“I really like the user interface, and how seamlessly it connects to other apps. It is really awesome!”"
                    wrapMode: Text.WordWrap
                    color: QentTheme.tokens.neutral67b
                    font.family: "Inter"
                    font.pixelSize: 17
                    lineHeight: 1.5
                }
                Item { width: 1; height: 20 }
                Item {
                    width: parent.width
                    height: 34

                    Rectangle {
                        id: avatar
                        width: 34
                        height: 34
                        radius: 17
                        color: QentTheme.tokens.neutral20d
                        Text {
                            anchors.centerIn: parent
                            text: "T"
                            color: QentTheme.tokens.neutral100
                            font.family: "Inter"
                            font.pixelSize: 14
                        }
                    }
                    Text {
                        anchors.left: avatar.right
                        anchors.leftMargin: 10
                        anchors.right: stars.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Tavi R · App Store"
                        elide: Text.ElideRight
                        color: QentTheme.tokens.neutral100
                        font.family: "Inter"
                        font.pixelSize: 14
                    }
                    Text {
                        id: stars
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "★★★★★"
                        color: QentTheme.tokens.neutral100
                        font.pixelSize: 12
                    }
                }
            }
        }
        Item { width: 1; height: 26 }
        Text {
            objectName: "social-proof-join"
            width: parent.width
            text: "Join 2K+ people using Osvara"
            horizontalAlignment: Text.AlignHCenter
            color: QentTheme.tokens.neutral100
            font.family: "Inter"
            font.pixelSize: 16
        }
    }
}
