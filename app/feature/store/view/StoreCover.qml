import QtQuick

// A storefront cover: an https picture cropped to fill; while it loads or when it fails, nothing.
Image {
    id: cover
    objectName: "storeCover"
    property string address
    source: address.length > 0 ? address : ""
    fillMode: Image.PreserveAspectCrop
    asynchronous: true
    visible: status === Image.Ready
    clip: true
}
