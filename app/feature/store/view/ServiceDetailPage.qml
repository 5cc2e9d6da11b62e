pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Store

// One agent's page on the Discover stack: the header with its action, the metrics, the
// presentation, the connections, the ratings and the information rail. Back closes it and hands
// back whether the agent changed on the server. It binds to its controller and asks its questions.
Page {
    id: page
    objectName: "serviceDetailPage"

    required property ServiceDetailPageController controller
    // The route's pack id; the controller is the pack's.
    property string packId
    readonly property serviceDetailPageState ui: page.controller.state
    property string pendingDisconnect
    property string pendingReport

    // The back button: the stack closes the page with whether it changed the item on the server.
    signal closeRequested(var result)

    function goBack() {
        page.closeRequested({ didMutate: page.controller.back() })
    }

    // The loads start once the first frame is up.
    Component.onCompleted: Qt.callLater(page.controller.load)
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
        ServiceErrorState {
            anchors.fill: parent
            visible: page.ui.showError
            message: page.ui.errorText
            canRetry: page.ui.errorRetry
            onRetry: page.controller.retry()
        }
        Flickable {
            id: scroller
            objectName: "detailScroller"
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
                ServiceDetailHeader {
                    width: parent.width
                    header: page.ui.header
                    reducedMotion: page.controller.reducedMotion
                    onPrimaryPressed: page.controller.primary()
                    onCancelPressed: cancelQuestion.open()
                }
                AgentMetricsRow {
                    width: parent.width
                    ratingValue: page.ui.ratingValue
                    ratingLabel: page.ui.ratingLabel
                    ratingStar: page.ui.ratingStar
                    countValue: page.ui.installsValue
                    countLabel: "INSTALLS"
                }
                Row {
                    width: parent.width
                    spacing: 32

                    Column {
                        id: main
                        width: parent.width - 352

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
                                onTried: prompt => page.controller.tryPrompt(prompt)
                            }
                            ServiceShowcaseCarousel {
                                width: parent.width
                                items: page.ui.showcase
                                actionLabel: page.ui.exampleLabel
                                actionEnabled: page.ui.examplesEnabled
                                onTried: prompt => page.controller.tryPrompt(prompt)
                            }
                        }
                        Item {
                            width: 1
                            height: 30
                            visible: page.ui.showConnections
                        }
                        ServiceProvidersSection {
                            width: main.width
                            visible: page.ui.showConnections
                            rows: page.controller.providerRows
                            subtitle: page.ui.connectionsSubtitle
                            onConnectPressed: providerId => page.controller.connectProvider(providerId)
                            onDisconnectPressed: providerId => {
                                page.pendingDisconnect = providerId
                                disconnectQuestion.providerName = page.controller.providerName(providerId)
                                disconnectQuestion.open()
                            }
                        }
                        Item {
                            width: 1
                            height: 34
                        }
                        AgentRatingsSection {
                            width: main.width
                            ratings: page.ui.ratings
                            reducedMotion: page.controller.reducedMotion
                            onRatePressed: page.controller.rate()
                            onDeletePressed: deleteQuestion.open()
                            onReportPressed: reviewId => {
                                page.pendingReport = reviewId
                                reportSheet.open()
                            }
                            onSeeAllPressed: page.controller.loadMore()
                        }
                    }
                    CatalogAboutInformation {
                        width: 320
                        category: page.ui.category
                        version: page.ui.version
                        availableUpdate: page.ui.availableUpdate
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
    StoreQuestionDialog {
        id: cancelQuestion
        objectName: "cancelSetupQuestion"
        title: "Cancel setup?"
        message: "Downloaded progress may be lost. You can enable this Agent again later."
        cancelText: "Continue setup"
        confirmText: "Cancel setup"
        destructive: true
        onAnswered: yes => {
            if (yes)
                page.controller.cancelConfirmed()
        }
    }
    StoreQuestionDialog {
        id: deleteQuestion
        objectName: "deleteReviewQuestion"
        title: "Delete your review?"
        message: "Your rating and written review will be removed."
        cancelText: "Cancel"
        confirmText: "Delete"
        destructive: true
        onAnswered: yes => {
            if (yes)
                page.controller.deleteReviewConfirmed()
        }
    }
    StoreQuestionDialog {
        id: disconnectQuestion
        objectName: "disconnectQuestion"
        property string providerName: "this service"
        title: disconnectQuestion.providerName + " is enabled"
        message: "Disconnecting stops this Agent from using " + disconnectQuestion.providerName
                 + " until you connect it again."
        confirmText: "Disconnect " + disconnectQuestion.providerName
        cancelText: "Cancel"
        destructive: true
        onAnswered: yes => {
            if (yes)
                page.controller.disconnectConfirmed(page.pendingDisconnect)
        }
    }
    StoreBottomSheet {
        id: reportSheet
        objectName: "reportSheet"
        property string chosen
        onAboutToShow: reportSheet.chosen = ""
        onClosed: {
            if (reportSheet.chosen.length > 0)
                page.controller.reportChosen(page.pendingReport, reportSheet.chosen)
        }
        contentItem: Column {
            spacing: 4
            Text {
                bottomPadding: 8
                text: "Why are you reporting this review?"
                color: QentTheme.tokens.neutral95e
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Repeater {
                model: [{ key: "spam", label: "Spam" }, { key: "abusive", label: "Abusive" },
                    { key: "irrelevant", label: "Irrelevant" }, { key: "other", label: "Other" }]
                delegate: ItemDelegate {
                    id: reason
                    required property var modelData
                    objectName: "reportReason-" + reason.modelData.key
                    width: parent.width
                    text: reason.modelData.label
                    onClicked: {
                        reportSheet.chosen = reason.modelData.key
                        reportSheet.close()
                    }
                }
            }
        }
    }
}
