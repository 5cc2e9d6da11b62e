pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Osvara.Journey
import Osvara.Shared

// The streak card: the current streak with its flame and this week's seven days.
Rectangle {
    id: card
    objectName: "journey-contribution-grid"

    required property journeyPageState summary

    implicitHeight: column.implicitHeight + 40
    radius: 24
    border.width: 1
    border.color: QentTheme.tokens.neutral26b
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: QentTheme.tokens.neutral19g }
        GradientStop { position: 1; color: QentTheme.tokens.neutral12j }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: card.summary.streakLabel

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16
        RowLayout {
            spacing: 12
            JourneyFire {
                dark: QentTheme.dark
                lit: true
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
            }
            ColumnLayout {
                spacing: 2
                Text {
                    objectName: "journey-streak-title"
                    textFormat: Text.PlainText
                    text: card.summary.streakTitle
                    color: QentTheme.tokens.neutral97b
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    text: card.summary.streakSubtitle
                    color: QentTheme.tokens.neutral75
                    font.pixelSize: 13
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: days.implicitHeight + 24
            radius: 16
            color: QentTheme.tokens.neutral9d
            RowLayout {
                id: days
                anchors.fill: parent
                anchors.margins: 12
                Repeater {
                    model: card.summary.weekLabels.length
                    delegate: ColumnLayout {
                        id: day
                        required property int index
                        objectName: card.summary.weekIds[index]
                        Layout.fillWidth: true
                        spacing: 6
                        Accessible.role: Accessible.StaticText
                        Accessible.name: card.summary.weekLabels[index]
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            textFormat: Text.PlainText
                            text: card.summary.weekInitials[day.index]
                            color: QentTheme.tokens.neutral75
                            font.pixelSize: 11
                        }
                        Item {
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: 30
                            implicitHeight: 30
                            JourneyFire {
                                dark: QentTheme.dark
                                anchors.fill: parent
                                visible: card.summary.weekActive[day.index]
                                opacity: card.summary.weekOpacity[day.index]
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: !card.summary.weekActive[day.index]
                                radius: 15
                                color: QentTheme.tokens.neutral21d
                                Text {
                                    anchors.centerIn: parent
                                    textFormat: Text.PlainText
                                    text: card.summary.weekMarks[day.index]
                                    color: QentTheme.tokens.neutral57b
                                    font.pixelSize: 11
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
