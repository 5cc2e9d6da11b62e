pragma Singleton
import QtQuick
import Osvara.Shared

// The chat's Markdown themes: answers, the user's own messages and timeline notes. The dark values
// are the chat's own; light mode swaps in readable counterparts on a light page.
QtObject {
    readonly property var headingSizes: [19, 17.5, 16, 15.5, 14.5, 14]

    function answer(dark) {
        return {
            family: "InterDesktop", size: 14, weight: Font.Normal, letterSpacing: -0.02, lineHeight: 1.58,
            color: AppTheme.tokens(dark).neutral80c,
            labelSize: 11, labelWeight: Font.Medium, labelColor: AppTheme.tokens(dark).neutral61b,
            codeColor: QentTheme.tokens.codePanelText, linkColor: AppTheme.tokens(dark).blue74b, mutedColor: AppTheme.tokens(dark).neutral58,
            codeBackground: QentTheme.tokens.codePanel, desktopHeadings: true, headingColor: AppTheme.tokens(dark).neutral92b
        }
    }
    function user(dark) {
        return {
            family: "InterDesktop", size: 14.5, weight: Font.Normal, letterSpacing: 0, lineHeight: 1.5,
            color: AppTheme.tokens(dark).neutral85,
            labelSize: 11, labelWeight: Font.Medium, labelColor: AppTheme.tokens(dark).neutral61b,
            codeColor: QentTheme.tokens.codePanelText, linkColor: AppTheme.tokens(dark).blue80, mutedColor: AppTheme.tokens(dark).neutral68,
            codeBackground: QentTheme.tokens.codePanelRaised, desktopHeadings: true, headingColor: AppTheme.tokens(dark).neutral92b
        }
    }
    function note(color, size, height, dark) {
        return {
            family: "", size: size, weight: Font.Normal, letterSpacing: 0, lineHeight: height, color: color,
            labelSize: 11, labelWeight: Font.Medium, labelColor: QentTheme.tokens.neutral61,
            codeColor: dark ? color : QentTheme.tokens.codePanelText, linkColor: AppTheme.tokens(dark).blue77, mutedColor: QentTheme.colors.grey1,
            codeBackground: QentTheme.tokens.codePanel, desktopHeadings: false, headingColor: color
        }
    }
}
