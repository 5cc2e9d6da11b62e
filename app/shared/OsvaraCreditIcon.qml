import QtQuick
import Osvara.Shared

// The credit coin, drawn size by size; not announced.
Image {
    objectName: "osvaraCreditIcon"
    property real size: 16
    width: size
    height: size
    sourceSize.width: size * 2
    sourceSize.height: size * 2
    source: AppTheme.asset("assets/images/icons/svgs/osvara-credit.svg")
    Accessible.ignored: true
}
