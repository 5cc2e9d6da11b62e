pragma Singleton
import QtQuick

// The chat's Markdown themes: answers, the user's own messages and timeline notes. The dark values
// are the chat's own; light mode swaps in readable counterparts on a light page.
QtObject {
    readonly property var headingSizes: [19, 17.5, 16, 15.5, 14.5, 14]

    function answer(dark) {
        return {
            family: "InterDesktop", size: 14, weight: Font.Normal, letterSpacing: -0.02, lineHeight: 1.58,
            color: dark ? "#C5C9D2" : "#2A2E35",
            labelSize: 11, labelWeight: Font.Medium, labelColor: dark ? "#929AA7" : "#6A717D",
            codeColor: "#E7EAF0", linkColor: dark ? "#7CC4FF" : "#1766B8", mutedColor: dark ? "#8E939C" : "#6E737C",
            codeBackground: "#202226", desktopHeadings: true, headingColor: dark ? "#E7E9EE" : "#15171B"
        }
    }
    function user(dark) {
        return {
            family: "InterDesktop", size: 14.5, weight: Font.Normal, letterSpacing: 0, lineHeight: 1.5,
            color: dark ? "#D4D7DE" : "#23262B",
            labelSize: 11, labelWeight: Font.Medium, labelColor: dark ? "#929AA7" : "#6A717D",
            codeColor: "#E7EAF0", linkColor: dark ? "#9BCFFF" : "#1766B8", mutedColor: dark ? "#A5ABB5" : "#6E737C",
            codeBackground: "#24272C", desktopHeadings: true, headingColor: dark ? "#E7E9EE" : "#15171B"
        }
    }
    function note(color, size, height, dark) {
        return {
            family: "", size: size, weight: Font.Normal, letterSpacing: 0, lineHeight: height, color: color,
            labelSize: 11, labelWeight: Font.Medium, labelColor: "#929AA7",
            codeColor: color, linkColor: dark ? "#89C7FF" : "#1766B8", mutedColor: "#8E939C",
            codeBackground: "#202226", desktopHeadings: false, headingColor: color
        }
    }
}
