import QtQuick
import Osvara.Chat.Controller

// One attachment picture from a web address, a file this session attached, or a private locator
// (resolved to a short-lived address, retried once with fresh access when it fails to load).
Item {
    id: root
    property string source
    property bool contain: false
    property int decodeWidth: 0
    property Component loadingView: null
    property Component fallbackView: null
    readonly property bool loading: access.phase === "loading" || picture.status === Image.Loading
    readonly property bool failed: access.phase === "failed" || (picture.status === Image.Error && access.phase !== "loading")
    readonly property bool ready: picture.status === Image.Ready && !failed
    signal imageSize(real pixelWidth, real pixelHeight)

    property string reportedSource: ""

    AttachmentImageSource {
        id: access
        source: root.source
    }

    Image {
        id: picture
        objectName: "attachmentPicture"
        anchors.fill: parent
        source: access.url
        asynchronous: true
        cache: true
        fillMode: root.contain ? Image.PreserveAspectFit : Image.PreserveAspectCrop
        sourceSize.width: root.decodeWidth > 0 ? root.decodeWidth : 0
        visible: root.ready
        onStatusChanged: {
            if (status === Image.Error) {
                access.reportLoadError()
            } else if (status === Image.Ready && !access.svg && root.reportedSource !== root.source) {
                root.reportedSource = root.source
                const w = implicitWidth
                const h = implicitHeight
                Qt.callLater(() => root.imageSize(w, h))
            }
        }
    }
    Loader {
        anchors.fill: parent
        active: root.loading && !root.failed && root.loadingView !== null
        sourceComponent: root.loadingView
    }
    Loader {
        anchors.fill: parent
        active: root.failed && root.fallbackView !== null
        sourceComponent: root.fallbackView
    }
}
