import QtQuick
import Rillmark
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// The one renderer behind every chat Markdown view: a Rillmark view over the cleaned text (streamed
// increments while the answer grows), or, once settled, the rich link rows or the Sources list.
Column {
    id: renderer
    // Written straight into the controller: a long answer's text is not copied into the JS heap on
    // every streamed chunk.
    property alias text: controller.text
    // The shown row's key: the next view of the same streamed answer takes this one's blocks over.
    property alias shareKey: controller.shareKey
    // Or the text of one row of a list model, read in C++ (see MessageMarkdownController).
    property alias textModel: controller.textModel
    property alias textRow: controller.textRow
    property alias textRole: controller.textRole
    property bool isStreaming: false
    property bool showLinkPreviews: false
    property bool showRichLinks: true
    property bool renderImages: true
    property bool isUserContent: false
    property bool selectable: true
    // The theme it is drawn in: its Markdown theme and the pictures inside its lines follow it.
    property bool dark: QentTheme.dark
    property var theme: ChatMarkdownTheme.answer(dark)
    // The part of the renderer its scrolling container shows (in the renderer's coordinates).
    property real visibleTop: -1e9
    property real visibleBottom: 1e9

    // An answer image was tapped; the preview opens over these addresses at this index.
    signal imagePreviewRequested(var urls, int index)

    function showPreview(urls, index) {
        renderer.imagePreviewRequested(urls, index)
        AttachmentServices.showImages(urls, index)
    }

    readonly property alias controller: controller

    function openImage(url) {
        renderer.showPreview(controller.imagePreviewUrls(url), controller.imagePreviewIndex(url))
    }

    function openGalleryImage(items, url) {
        const urls = []
        for (let i = 0; i < items.length; ++i)
            if (items[i].url)
                urls.push(items[i].url)
        if (urls.length > 0)
            renderer.showPreview(urls, Math.max(0, urls.indexOf(url)))
    }

    function tapImage(url) {
        if (renderImages)
            openImage(url)
        else
            controller.openLink(url)
    }

    MessageMarkdownController {
        id: controller
        isStreaming: renderer.isStreaming
        showLinkPreviews: renderer.showLinkPreviews
        showRichLinks: renderer.showRichLinks
        isUserContent: renderer.isUserContent
        renderImages: renderer.renderImages
        dark: renderer.dark
    }

    Binding { target: controller.document; property: "imagesAsLinks"; value: !renderer.renderImages }

    component Styled: Rillmark {
        width: renderer.width
        selectable: renderer.selectable
        fontFamily: renderer.theme.family || Qt.application.font.family
        fontPixelSize: renderer.theme.size
        lineHeight: renderer.theme.lineHeight
        letterSpacing: renderer.theme.letterSpacing
        textColor: renderer.theme.color
        linkColor: renderer.theme.linkColor
        mutedColor: renderer.theme.mutedColor
        accentColor: renderer.theme.linkColor
        headingColor: renderer.theme.headingColor
        headingFamily: renderer.theme.desktopHeadings ? "InterDesktop" : fontFamily
        headingWeight: renderer.theme.desktopHeadings ? Font.Medium : Font.DemiBold
        headingLetterSpacing: renderer.theme.desktopHeadings ? -0.18 : letterSpacing
        headingSizes: renderer.theme.desktopHeadings ? ChatMarkdownTheme.headingSizes
                                                     : [28, 24, 20, 18, 16, 15]
        codeColor: renderer.theme.codeColor
        // The page's colour, which the answers stand on: a streamed answer's newest words fade in from it.
        fadeCoverColor: QentTheme.colors.background
        codeBackground: renderer.theme.codeBackground
        imageDelegate: renderer.renderImages ? answerImage : userImageLink
        imageGroupDelegate: renderer.renderImages ? gallery : null
        inlineObjects: controller.inlineObjects
        onLinkActivated: url => controller.openLink(url)
        onImageActivated: url => renderer.tapImage(url)
        // Every view of the message, static ones too, draws images as image links when images are off.
        Binding on document.imagesAsLinks { value: !renderer.renderImages }
    }

    Component {
        id: answerImage
        MarkdownAnswerImage { onTapped: url => renderer.openImage(url) }
    }
    Component {
        id: userImageLink
        UserImageLink { controller: renderer.controller; theme: renderer.theme }
    }
    Component {
        id: gallery
        MarkdownImageGallery {
            theme: renderer.theme
            inlineObjects: controller.inlineObjects
            captionDelegate: Component { Styled {} }
            onOpened: url => renderer.openGalleryImage(items, url)
        }
    }

    Component {
        id: streamed
        Styled {
            objectName: "markdownStream"
            useMarkdown: false
            document: controller.document
            visibleTop: renderer.visibleTop
            visibleBottom: renderer.visibleBottom
        }
    }
    Component {
        id: staticText
        Styled {
            objectName: "markdownStatic"
            markdown: controller.displayText
            visibleTop: renderer.visibleTop
            visibleBottom: renderer.visibleBottom
        }
    }
    Component {
        id: richContent
        Column {
            objectName: "markdownRich"
            width: renderer.width
            Repeater {
                model: controller.segments
                delegate: Loader {
                    required property var modelData
                    required property int index
                    width: renderer.width
                    sourceComponent: modelData.link ? linkRow : segment
                    Component {
                        id: segment
                        Styled { markdown: modelData.text }
                    }
                    Component {
                        id: linkRow
                        Item {
                            width: renderer.width
                            height: row.height + 6
                            RichLinkRow {
                                id: row
                                x: modelData.indent
                                y: 2
                                width: parent.width - modelData.indent
                                url: modelData.url
                                label: modelData.label
                                fontSize: renderer.theme.size
                                onActivated: controller.openLink(url)
                            }
                        }
                    }
                }
            }
        }
    }
    Component {
        id: withSources
        Column {
            objectName: "markdownSources"
            width: renderer.width
            Styled { markdown: controller.displayText }
            Item { width: 1; height: 20 }
            Text {
                text: "Sources"
                color: renderer.theme.mutedColor
                font.pixelSize: renderer.theme.labelSize
                font.weight: renderer.theme.labelWeight
            }
            Item { width: 1; height: 6 }
            Repeater {
                model: controller.sources
                delegate: Item {
                    required property var modelData
                    width: renderer.width
                    height: sourceRow.height + 3
                    RichLinkRow {
                        id: sourceRow
                        width: parent.width
                        url: modelData.url
                        label: modelData.label
                        fontSize: renderer.theme.size
                        onActivated: controller.openLink(url)
                    }
                }
            }
        }
    }

    Loader {
        width: renderer.width
        sourceComponent: controller.layout === MarkdownLayout.Rich ? richContent
                       : controller.layout === MarkdownLayout.Sources ? withSources
                       : controller.hasStream ? streamed : staticText
    }
}
