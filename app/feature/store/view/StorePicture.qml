import QtQuick
import Osvara.Shared

// A remote picture of the store (covers, showcase images, avatars) through the app's picture
// loader, cropped to its box, or fitted inside it for a vector or a fitting picture. `ready` tells
// whether it has been drawn.
RoundedPicture {
    id: picture

    property string address
    property bool vector: false
    property int fillMode: Image.PreserveAspectCrop
    readonly property bool ready: picture.status === RoundedPicture.Ready
    readonly property bool failed: picture.status === RoundedPicture.Error

    source: picture.address
    decodeWidth: Math.ceil(Math.max(1, picture.width) * 2)
    contain: picture.vector || picture.fillMode === Image.PreserveAspectFit
}
