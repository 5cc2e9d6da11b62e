pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Store
import Osvara.Shared

// A creator's skill on the Discover stack: its logo, title and summary with the main button and
// the update button, the error line, the owners and rating, the description, examples and
// showcase, the ratings, and the information panel. It binds to its controller.
Page {
    id: page
    objectName: "creatorPromptDetailPage"

    required property CreatorPromptDetailController controller
    // The route's skill id; the controller is the skill's.
    property string promptId
    readonly property creatorPromptDetailState ui: page.controller.state

    // The back button: the stack closes the page with whether it changed the item on the server.
    signal closeRequested(var result)

    function goBack() {
        page.closeRequested({ didMutate: page.controller.back() })
    }

    Component.onCompleted: Qt.callLater(page.controller.reload)
    Component.onDestruction: page.controller.release()

    background: Rectangle {
        color: QentTheme.colors.background
    }
    header: Item {
        implicitHeight: 52
        StoreBackButton {
            id: backButton
            objectName: "detailBack"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            onClicked: page.goBack()
        }
        Text {
            objectName: "detailTitle"
            anchors.left: backButton.right
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: "Details"
            color: QentTheme.tokens.neutral95e
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
    }

    Item {
        id: content
        width: Math.min(page.width, 1280)
        height: parent.height

        AgentDetailSkeleton {
            anchors.fill: parent
            visible: page.ui.showSkeleton
        }
        Text {
            objectName: "skillErrorOnly"
            anchors.centerIn: parent
            visible: page.ui.showErrorOnly
            text: page.ui.errorLine
            textFormat: Text.PlainText
            color: QentTheme.tokens.neutral81d
            font.pixelSize: 15
        }
        Flickable {
            anchors.fill: parent
            visible: page.ui.showContent
            contentHeight: column.implicitHeight + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                x: 24
                y: 12
                width: content.width - 48
                spacing: 20

                AgentDetailRefreshPulse {
                    width: parent.width
                    visible: page.ui.refreshing
                    reducedMotion: page.controller.reducedMotion
                }
                Row {
                    width: parent.width
                    spacing: 16
                    PromptLogo {
                        objectName: "skillLogo"
                        size: 72
                        framed: true
                        title: page.ui.title
                        logoUrl: page.ui.logoUrl
                    }
                    Column {
                        width: parent.width - 88
                        spacing: 6
                        Text {
                            objectName: "skillTitle"
                            width: parent.width
                            text: page.ui.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: QentTheme.tokens.neutral95e
                            font.pixelSize: 22
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: parent.width
                            visible: text.length > 0
                            text: page.ui.summary
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: QentTheme.tokens.neutral69d
                            font.pixelSize: 14
                        }
                        Row {
                            spacing: 10
                            Button {
                                objectName: "skillMainButton"
                                text: page.ui.mainLabel
                                enabled: page.ui.mainEnabled
                                onClicked: page.controller.mainPressed()
                            }
                            Button {
                                objectName: "skillUpdateButton"
                                visible: page.ui.showUpdate
                                text: page.ui.updateLabel
                                enabled: page.ui.updateEnabled
                                onClicked: page.controller.updatePressed()
                            }
                        }
                    }
                }
                Text {
                    objectName: "skillErrorLine"
                    width: parent.width
                    visible: page.ui.errorLine.length > 0
                    text: page.ui.errorLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: QentTheme.tokens.red68
                    font.pixelSize: 13
                }
                AgentMetricsRow {
                    width: parent.width
                    ratingValue: page.ui.ratingValue
                    ratingLabel: page.ui.ratingLabel
                    ratingStar: page.ui.ratingStar
                    countValue: page.ui.ownersValue
                    countLabel: "OWNERS"
                }
                Row {
                    width: parent.width
                    spacing: 32
                    Column {
                        id: main
                        width: parent.width - 352
                        spacing: 34
                        Column {
                            width: Math.min(760, main.width)
                            spacing: 20
                            CatalogDescription {
                                width: parent.width
                                text: page.ui.description
                            }
                            ServiceExampleCarousel {
                                width: parent.width
                                visible: page.ui.hasExamples
                                carousel: page.controller.examples
                                actionLabel: page.ui.exampleLabel
                                busy: page.ui.examplesBusy
                                actionEnabled: page.ui.examplesEnabled
                                onTried: prompt => page.controller.exampleAction(prompt)
                            }
                            ServiceShowcaseCarousel {
                                width: parent.width
                                items: page.ui.showcase
                                actionLabel: page.ui.exampleLabel
                                actionEnabled: page.ui.examplesEnabled
                                onTried: prompt => page.controller.exampleAction(prompt)
                            }
                        }
                        AgentRatingsSection {
                            width: main.width
                            ratings: page.ui.ratings
                            reducedMotion: page.controller.reducedMotion
                            onRatePressed: page.controller.rate()
                            onDeletePressed: page.controller.deleteReview()
                            onSeeAllPressed: {}
                        }
                    }
                    CatalogAboutInformation {
                        width: 320
                        category: page.ui.category
                        version: page.ui.version
                        creator: page.ui.creator
                    }
                }
            }
        }
    }

    Connections {
        target: page.controller
        function onPurchaseRequested(sheet: purchaseSheetValue) {
            purchase.value = sheet
            purchase.open()
        }
        function onRatingSheetChanged() {
            if (page.controller.ratingSheet) {
                ratingSheet.controller = page.controller.ratingSheet
                ratingSheet.open()
            }
        }
    }
    CreatorPurchaseSheet {
        id: purchase
        onAnswered: confirmed => page.controller.purchaseAnswered(confirmed)
    }
    CatalogRatingSheet {
        id: ratingSheet
        onAnswered: saved => page.controller.ratingAnswered(saved)
    }
}
