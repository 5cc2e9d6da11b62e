import QtQuick
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// One attachment picture from a web address, a file this session attached, or a private locator
// (resolved to a short-lived address, retried once with fresh access when it fails to load).
Item {
    id: root
    property string source
    property bool contain: false
    property int decodeWidth: 0
    // Views over the picture while it loads and when it fails; each fills the picture's box itself.
    property Component loadingView: null
    property Component fallbackView: null
    // Corners of the outline the picture is clipped to, the colour under it and a scrim over it.
    property real radius: 0
    property real topLeftRadius: radius
    property real topRightRadius: radius
    property real bottomLeftRadius: radius
    property real bottomRightRadius: radius
    property color backdrop: "transparent"
    property color scrim: "transparent"
    readonly property bool loading: access.phase === ImagePhase.Loading || picture.status === RoundedPicture.Loading
    readonly property bool failed: access.phase === ImagePhase.Failed || (picture.status === RoundedPicture.Error && access.phase !== ImagePhase.Loading)
    readonly property bool ready: picture.status === RoundedPicture.Ready && !failed
    signal imageSize(real pixelWidth, real pixelHeight)

    property string reportedSource: ""

    AttachmentImageSource {
        id: access
        source: root.source
    }

    // Drawn in C++ so the outline's corners clip the picture on every scene graph backend.
    RoundedPicture {
        id: picture
        objectName: "attachmentPicture"
        anchors.fill: parent
        source: access.url
        // The access names a local file only when this session attached it.
        localFileAllowed: true
        decodeWidth: root.decodeWidth
        contain: root.contain
        topLeftRadius: root.topLeftRadius
        topRightRadius: root.topRightRadius
        bottomLeftRadius: root.bottomLeftRadius
        bottomRightRadius: root.bottomRightRadius
        color: root.backdrop
        scrimColor: root.scrim
        zoom: root.scale
        onStatusChanged: {
            if (status === RoundedPicture.Error) {
                access.reportLoadError()
            } else if (status === RoundedPicture.Ready && !access.svg && root.reportedSource !== root.source) {
                root.reportedSource = root.source
                const w = pixelSize.width
                const h = pixelSize.height
                // A swiped-away page may be gone by the time the call runs.
                Qt.callLater(() => {
                    if (root)
                        root.imageSize(w, h)
                })
            }
        }
    }
    ComponentSlot {
        anchors.fill: parent
        active: root.loading && !root.failed && root.loadingView !== null
        sourceComponent: root.loadingView
    }
    ComponentSlot {
        anchors.fill: parent
        active: root.failed && root.fallbackView !== null
        sourceComponent: root.fallbackView
    }
}
