import QtQuick

// A remote picture of the store (covers, showcase images, avatars), cropped to its box; a vector
// picture is drawn at the box's size. `ready` tells whether it has been drawn.
Image {
    id: picture

    property string address
    property bool vector: false
    readonly property bool ready: picture.status === Image.Ready
    readonly property bool failed: picture.status === Image.Error

    source: picture.address
    asynchronous: true
    cache: true
    fillMode: Image.PreserveAspectCrop
    sourceSize: picture.vector ? Qt.size(Math.max(1, picture.width), Math.max(1, picture.height)) : undefined
}
