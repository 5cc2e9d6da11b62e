pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Store
import Osvara.Shared

// The ratings: the summary with the distribution, the rating button or why the viewer may not
// rate, and a strip of written reviews; a shimmering placeholder while the first page loads.
Item {
    id: root
    objectName: "agentRatingsSection"

    required property ratingsSectionValue ratings
    property bool reducedMotion: false
    signal ratePressed
    signal deletePressed
    signal reportPressed(string reviewId)
    signal seeAllPressed

    implicitHeight: root.ratings.loading ? skeleton.height : (root.ratings.visible ? column.implicitHeight : 0)

    Rectangle {
        id: skeleton
        objectName: "agent-ratings-loading"
        visible: root.ratings.loading
        width: root.width
        height: 300
        radius: 14
        color: QentTheme.tokens.neutral13b
        clip: true
        Accessible.role: Accessible.Indicator
        Accessible.name: "Loading ratings and reviews"
        Rectangle {
            id: shine
            width: parent.width * 0.4
            height: parent.height
            property real phase
            x: root.reducedMotion ? parent.width * 0.3 : -width + (parent.width + width) * phase
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: QentTheme.tokens.neutral13Alpha0 }
                GradientStop { position: 0.5; color: QentTheme.tokens.neutral19d }
                GradientStop { position: 1; color: QentTheme.tokens.neutral13Alpha0 }
            }
            NumberAnimation on phase {
                from: 0
                to: 1
                duration: 1450
                loops: Animation.Infinite
                running: skeleton.visible && !root.reducedMotion
            }
        }
    }

    Column {
        id: column
        visible: root.ratings.visible && !root.ratings.loading
        width: root.width
        spacing: 16

        Item {
            width: parent.width
            height: 32
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Ratings & Reviews"
                color: QentTheme.tokens.neutral95e
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Button {
                objectName: "ratingsSeeAll"
                visible: root.ratings.hasMore
                anchors.right: parent.right
                flat: true
                enabled: !root.ratings.loadingMore
                text: root.ratings.loadingMore ? "Loading…" : "See all"
                onClicked: root.seeAllPressed()
            }
        }
        Row {
            width: parent.width
            spacing: 16
            Column {
                width: 100
                Text {
                    textFormat: Text.PlainText
                    objectName: "ratingsAverage"
                    text: root.ratings.averageText
                    color: QentTheme.tokens.neutral95e
                    font.pixelSize: 40
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    text: root.ratings.averageCaption
                    color: QentTheme.tokens.neutral57
                    font.pixelSize: 12
                }
            }
            Column {
                width: parent.width - 116
                spacing: 4
                Repeater {
                    model: root.ratings.rows
                    delegate: Row {
                        id: bar
                        required property var modelData
                        spacing: 8
                        Text {
                            textFormat: Text.PlainText
                            width: 50
                            horizontalAlignment: Text.AlignRight
                            text: bar.modelData.starsText
                            color: QentTheme.tokens.neutral81d
                            font.pixelSize: 10
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: column.width - 190
                            height: 4
                            radius: 2
                            color: QentTheme.tokens.neutral19d
                            Rectangle {
                                objectName: "distributionFill"
                                width: parent.width * bar.modelData.fraction
                                height: parent.height
                                radius: 2
                                color: QentTheme.tokens.violet77c
                            }
                        }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "ratingsCount"
                    text: root.ratings.countLine
                    color: QentTheme.tokens.neutral57
                    font.pixelSize: 12
                }
            }
        }
        Row {
            spacing: 8
            visible: root.ratings.canRate
            Button {
                objectName: "rateButton"
                text: "☆ " + root.ratings.rateLabel
                enabled: !root.ratings.submitting
                onClicked: root.ratePressed()
            }
            Button {
                objectName: "deleteReviewButton"
                visible: root.ratings.hasOwnReview
                enabled: !root.ratings.submitting
                text: "🗑"
                ToolTip.visible: hovered
                ToolTip.text: "Delete your review"
                onClicked: root.deletePressed()
            }
        }
        Text {
            objectName: "ratingsEligibility"
            visible: !root.ratings.canRate
            width: parent.width
            wrapMode: Text.Wrap
            text: root.ratings.eligibility
            textFormat: Text.PlainText
            color: QentTheme.tokens.neutral57
            font.pixelSize: 13
        }
        Rectangle {
            visible: root.ratings.reviews.length === 0
            width: parent.width
            height: 56
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: QentTheme.tokens.neutral20c
            Text {
                anchors.centerIn: parent
                text: "No written reviews yet."
                color: QentTheme.tokens.neutral57
                font.pixelSize: 13
            }
        }
        ListView {
            id: strip
            objectName: "reviewStrip"
            visible: root.ratings.reviews.length > 0
            width: parent.width
            height: 152
            orientation: ListView.Horizontal
            spacing: 12
            clip: true
            model: root.ratings.reviews
            delegate: Rectangle {
                id: tile
                objectName: "reviewTile"
                required property var modelData
                width: strip.width * 0.82
                height: strip.height
                radius: 14
                color: QentTheme.tokens.neutral13b
                Row {
                    x: 14
                    y: 14
                    spacing: 10
                    Rectangle {
                        width: 34
                        height: 34
                        radius: 17
                        color: QentTheme.tokens.neutral26
                        clip: true
                        Text {
                            anchors.centerIn: parent
                            visible: !avatar.ready
                            text: tile.modelData.initial
                            textFormat: Text.PlainText
                            color: QentTheme.tokens.neutral95e
                        }
                        StorePicture {
                            id: avatar
                            anchors.fill: parent
                            visible: tile.modelData.avatarUrl.length > 0 && avatar.ready
                            address: tile.modelData.avatarUrl
                        }
                    }
                    Column {
                        Text {
                            text: tile.modelData.name
                            textFormat: Text.PlainText
                            color: QentTheme.tokens.neutral95e
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: tile.modelData.starsLine
                            color: QentTheme.tokens.orange56
                            font.pixelSize: 12
                        }
                    }
                }
                Button {
                    objectName: "reportReview"
                    visible: tile.modelData.reportable
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 6
                    flat: true
                    text: "⚑"
                    ToolTip.visible: hovered
                    ToolTip.text: "Report review"
                    onClicked: root.reportPressed(tile.modelData.id)
                }
                Text {
                    x: 14
                    y: 60
                    width: parent.width - 28
                    visible: tile.modelData.text.length > 0
                    text: tile.modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: QentTheme.tokens.neutral81d
                    font.pixelSize: 13
                }
            }
        }
    }
}
