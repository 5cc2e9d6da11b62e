import QtQuick
import Osvara.Shared

// A storefront cover: an https picture cropped to fill, through the app's picture loader; while
// it loads or when it fails, nothing.
RoundedPicture {
    id: cover
    objectName: "storeCover"
    property string address
    source: address.length > 0 ? address : ""
    decodeWidth: Math.ceil(Math.max(1, width) * 2)
    visible: status === RoundedPicture.Ready
    clip: true
}
