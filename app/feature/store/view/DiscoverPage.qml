pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Store

// The Discover destination: the toolbar, the search field and the category rail, then the
// loading placeholder, the error, the filtered catalog or the storefront home. It binds to its
// controller, which decides everything shown.
Page {
    id: page
    objectName: "discoverPage"

    required property DiscoverPageController controller
    readonly property discoverUiState ui: controller.state
    readonly property Item searchField: search
    readonly property bool showsResults: !ui.loading && !ui.showsError && ui.filtering
    // The filtered catalog holds every card while the home shows. It is drawn once then, clipped to
    // one pixel under the home (an empty clip readies nothing), so that the first letter typed finds
    // its glyphs, pictures and shaders ready.
    readonly property bool resultsPrimed: primedFrames === 0
    readonly property bool priming: !resultsPrimed && !ui.loading && !ui.showsError && !ui.filtering
                                    && controller.catalog.count > 0
    // Frames shown while priming; the first may have been prepared before the results were.
    property int primedFrames: 2

    function focusSearch() {
        search.forceActiveFocus()
    }

    // The page lies on the shell's ground, which is already this colour: a ground of its own would
    // shade every pixel of the page twice.
    background: null

    header: DesktopSectionToolbar {
        title: "Discover"
        // Over the same ground as the page.
        color: "transparent"
    }

    Connections {
        target: page.priming ? page.Window.window : null
        function onFrameSwapped() {
            page.primedFrames = Math.max(0, page.primedFrames - 1)
            if (page.priming)
                page.Window.window.update()
        }
    }

    Timer {
        // The storefront loads once the first frame is on screen.
        interval: 0
        running: true
        onTriggered: page.controller.start()
    }

    Flickable {
        id: scroller
        objectName: "discoverScroll"
        anchors.fill: parent
        contentHeight: frame.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
        }

        DesktopContentFrame {
            id: frame
            width: scroller.width
            maxWidth: 1120
            topPadding: 20
            bottomPadding: 44

            ColumnLayout {
                id: content
                width: parent.width
                spacing: 18

                SearchField {
                    id: search
                    objectName: "discoverSearch"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 440
                    placeholderText: "Search Discover"
                    onTextEdited: page.controller.setSearchQuery(text)
                }

                ListView {
                    objectName: "discoverCategoryRail"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 38
                    orientation: ListView.Horizontal
                    spacing: 14
                    clip: true
                    model: page.controller.categories
                    delegate: Item {
                        id: chip
                        required property string categoryKey
                        required property string label
                        required property bool selected
                        objectName: "discoverCategory-" + categoryKey
                        width: chipText.implicitWidth
                        height: 38
                        Accessible.role: Accessible.Button
                        Accessible.name: label
                        Accessible.selected: selected
                        Text {
                            id: chipText
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.label
                            textFormat: Text.PlainText
                            color: chip.selected ? QentTheme.colors.foreground : QentTheme.colors.grey1
                            font.pixelSize: 14
                            font.weight: chip.selected ? Font.DemiBold : Font.Normal
                            font.underline: chip.selected
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: page.controller.setCategory(chip.categoryKey)
                        }
                    }
                }

                RowLayout {
                    objectName: "discoverWarning"
                    visible: page.ui.showsWarning
                    Layout.fillWidth: true
                    spacing: 10
                    Text {
                        text: "\u24D8"
                        color: QentTheme.colors.grey1
                        font.pixelSize: 15
                    }
                    Text {
                        Layout.fillWidth: true
                        text: page.ui.errorText
                        textFormat: Text.PlainText
                        color: QentTheme.colors.grey1
                        font.pixelSize: 13
                    }
                    Button {
                        id: warningRetry
                        objectName: "discoverWarningRetry"
                        text: "Retry"
                        flat: true
                        onClicked: page.controller.retry()
                        // In the page's text-button colour: the style's own text is dark on the dark page.
                        contentItem: Text {
                            objectName: "discoverWarningRetryLabel"
                            text: warningRetry.text
                            textFormat: Text.PlainText
                            color: QentTheme.tokens.violet77b
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }

                DiscoverLoading {
                    objectName: "discoverLoading"
                    visible: page.ui.loading
                    Layout.fillWidth: true
                }

                ColumnLayout {
                    objectName: "discoverError"
                    visible: !page.ui.loading && page.ui.showsError
                    Layout.fillWidth: true
                    Layout.topMargin: 60
                    spacing: 14
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: page.ui.errorText
                        textFormat: Text.PlainText
                        color: QentTheme.colors.foreground
                        font.pixelSize: 15
                    }
                    Button {
                        objectName: "discoverTryAgain"
                        Layout.alignment: Qt.AlignHCenter
                        text: "Try again"
                        onClicked: page.controller.retry()
                    }
                }

                // The filtered catalog and the storefront home lie in one place, both laid out at the
                // page's width, so that a search starting or ending only shows one and hides the other.
                Item {
                    id: views
                    Layout.fillWidth: true
                    implicitHeight: page.showsResults ? results.implicitHeight
                                                      : (home.visible ? home.implicitHeight : 0)

                    Item {
                        objectName: "discoverResultsBox"
                        width: page.priming ? 1 : views.width
                        height: page.priming ? 1 : results.implicitHeight
                        clip: page.priming

                        ColumnLayout {
                            id: results
                            objectName: "discoverResults"
                            visible: page.showsResults || page.priming
                            width: views.width
                            spacing: 18
                            StoreCollectionSection {
                                objectName: "discoverResultsCollection"
                                Layout.fillWidth: true
                                pages: page.controller.catalogCollectionPages
                                onOpened: key => page.controller.openCard(key)
                                onActivated: key => page.controller.activateCard(key)
                                onViewAll: page.controller.viewAllCollection()
                            }
                            StoreCardGrid {
                                objectName: "discoverCatalog"
                                visible: page.controller.catalog.count > 0
                                Layout.fillWidth: true
                                title: "Explore"
                                cards: page.controller.catalog
                                flickable: scroller
                                onOpened: key => page.controller.openCard(key)
                                onActivated: key => page.controller.activateCard(key)
                            }
                        }
                    }

                    ColumnLayout {
                        id: home
                        objectName: "discoverHome"
                        visible: !page.ui.loading && !page.ui.showsError && !page.ui.filtering
                        width: views.width
                        spacing: 26

                        Rectangle {
                            objectName: "discoverGettingReady"
                            visible: page.ui.homeEmpty
                            Layout.fillWidth: true
                            implicitHeight: 180
                            radius: 18
                            color: QentTheme.tokens.neutral11f
                            ColumnLayout {
                                anchors.centerIn: parent
                                spacing: 8
                                Text {
                                    Layout.alignment: Qt.AlignHCenter
                                    text: "\u25A6"
                                    color: QentTheme.colors.grey1
                                    font.pixelSize: 28
                                }
                                Text {
                                    Layout.alignment: Qt.AlignHCenter
                                    text: "Discover is getting ready"
                                    color: QentTheme.colors.foreground
                                    font.pixelSize: 18
                                    font.weight: Font.DemiBold
                                }
                                Text {
                                    Layout.alignment: Qt.AlignHCenter
                                    text: "Skills and AI tools will appear here as they are published."
                                    color: QentTheme.colors.grey1
                                    font.pixelSize: 13
                                }
                            }
                        }

                        Row {
                            objectName: "discoverQuickLinks"
                            visible: !page.ui.homeEmpty
                            spacing: 8
                            Repeater {
                                model: ["Trending", "Top charts", "Categories", "All items"]
                                delegate: Rectangle {
                                    id: quickLink
                                    required property string modelData
                                    objectName: "discoverQuickLink-" + modelData
                                    width: quickLinkText.implicitWidth + 28
                                    height: 34
                                    radius: 17
                                    color: QentTheme.tokens.neutral11f
                                    Accessible.role: Accessible.Button
                                    Accessible.name: modelData
                                    Text {
                                        id: quickLinkText
                                        anchors.centerIn: parent
                                        text: quickLink.modelData
                                        textFormat: Text.PlainText
                                        color: QentTheme.colors.foreground
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: page.controller.openQuickLink(quickLink.modelData)
                                    }
                                }
                            }
                        }

                        ColumnLayout {
                            visible: page.ui.hasHero
                            Layout.fillWidth: true
                            spacing: 10
                            Text {
                                text: "Featured"
                                color: QentTheme.colors.foreground
                                font.pixelSize: 20
                                font.weight: Font.Bold
                            }
                            StoreHero {
                                Layout.fillWidth: true
                                card: page.ui.hero
                                label: page.ui.heroLabel
                                onOpened: page.controller.openCard(page.ui.hero.key)
                            }
                        }

                        StoreCollectionSection {
                            objectName: "discoverCollection"
                            Layout.fillWidth: true
                            pages: page.controller.collectionPages
                            onOpened: key => page.controller.openCard(key)
                            onActivated: key => page.controller.activateCard(key)
                            onViewAll: page.controller.viewAllCollection()
                        }

                        StoreListSection {
                            objectName: "discoverExplore"
                            Layout.fillWidth: true
                            title: "Explore"
                            cards: page.controller.explore
                            onOpened: key => page.controller.openCard(key)
                            onSeeAll: page.controller.seeAll("explore")
                        }
                        StoreListSection {
                            objectName: "discoverTrending"
                            Layout.fillWidth: true
                            title: "Trending"
                            cards: page.controller.trending
                            onOpened: key => page.controller.openCard(key)
                            onSeeAll: page.controller.seeAll("trending")
                        }

                        ColumnLayout {
                            objectName: "discoverTopCharts"
                            visible: page.ui.hasTopCharts
                            Layout.fillWidth: true
                            spacing: 10
                            RowLayout {
                                Layout.fillWidth: true
                                Text {
                                    Layout.fillWidth: true
                                    text: "Top charts"
                                    color: QentTheme.colors.foreground
                                    font.pixelSize: 20
                                    font.weight: Font.Bold
                                }
                                Text {
                                    objectName: "discoverTopChartsSeeAll"
                                    text: "See all"
                                    color: QentTheme.tokens.violet77b
                                    font.pixelSize: 13
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: page.controller.seeAll("topCharts")
                                    }
                                }
                            }
                            Row {
                                spacing: 8
                                Repeater {
                                    model: [{paid: false, label: "Top Free", shown: page.ui.hasTopFree},
                                            {paid: true, label: "Top Paid", shown: page.ui.hasTopPaid}]
                                    delegate: Rectangle {
                                        id: chartChip
                                        required property var modelData
                                        readonly property bool selected: page.ui.topChartsPaid === modelData.paid
                                        objectName: modelData.paid ? "discoverTopPaidChip" : "discoverTopFreeChip"
                                        visible: modelData.shown
                                        width: chartChipText.implicitWidth + 24
                                        height: 30
                                        radius: 15
                                        color: selected ? QentTheme.colors.foreground : QentTheme.tokens.neutral11f
                                        Text {
                                            textFormat: Text.PlainText
                                            id: chartChipText
                                            anchors.centerIn: parent
                                            text: chartChip.modelData.label
                                            color: chartChip.selected ? QentTheme.colors.background : QentTheme.colors.foreground
                                            font.pixelSize: 13
                                        }
                                        MouseArea {
                                            anchors.fill: parent
                                            onClicked: page.controller.selectTopChart(chartChip.modelData.paid)
                                        }
                                    }
                                }
                            }
                            StoreListSection {
                                Layout.fillWidth: true
                                title: ""
                                showsSeeAll: false
                                cards: page.controller.topChart
                                onOpened: key => page.controller.openCard(key)
                            }
                        }

                        Repeater {
                            model: page.controller.sections
                            delegate: StoreListSection {
                                required property bool sectionLandscape
                                required property int sectionIndex
                                objectName: "discoverSection-" + title
                                landscape: sectionLandscape
                                Layout.fillWidth: true
                                onOpened: key => page.controller.openCard(key)
                                onSeeAll: page.controller.seeAllSection(sectionIndex)
                            }
                        }
                    }
                }
            }
        }
    }
}
