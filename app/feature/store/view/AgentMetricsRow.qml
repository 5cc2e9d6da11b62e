import QtQuick
import Osvara.Shared

// The store metrics between two dividers: the rating with its count, then the installs or owners.
Item {
    id: root
    objectName: "agentMetricsRow"

    property string ratingValue
    property string ratingLabel
    property bool ratingStar: false
    property string countValue
    property string countLabel: "INSTALLS"

    implicitHeight: 78

    component Metric: Column {
        id: metric
        property string label
        property string value
        property bool star: false
        spacing: 4
        Text {
            objectName: "metricLabel"
            text: metric.label
            textFormat: Text.PlainText
            color: QentTheme.tokens.neutral57
            font.pixelSize: 11
            font.letterSpacing: 0.6
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "metricValue"
            text: metric.value + (metric.star ? " ★" : "")
            textFormat: Text.PlainText
            color: QentTheme.tokens.neutral95e
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
    }

    Rectangle { width: parent.width; height: 1; color: QentTheme.tokens.neutral19d }
    Rectangle { width: parent.width; height: 1; color: QentTheme.tokens.neutral19d; anchors.bottom: parent.bottom }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 24
        Metric {
            label: root.ratingLabel
            value: root.ratingValue
            star: root.ratingStar
        }
        Rectangle { width: 1; height: 42; color: QentTheme.tokens.neutral19d }
        Metric {
            label: root.countLabel
            value: root.countValue
        }
    }
}
