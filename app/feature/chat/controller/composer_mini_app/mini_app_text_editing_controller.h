#pragma once
// MiniAppTextEditingController: the composer's text with each mentioned agent as one character of
// the private-use area, issued from U+E100 upward by this controller and kept for its life (an
// agent keeps its character after its token left the text). The text is walked by code points, so
// a surrogate pair is one character. UI thread only.
#include "feature/chat/model/selected_mini_app.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

class MiniAppTextEditingController {
public:
    static constexpr char32_t firstToken = 0xE100;
    // The private-use area ends here; no token is issued beyond it.
    static constexpr char32_t lastToken = 0xF8FF;

    const QString &text() const { return _text; }
    void setText(const QString &text) { _text = text; }

    // The agent's one-character token (the same for the same id; the agent's record is refreshed).
    // Empty once the private-use area is used up.
    QString tokenFor(const SelectedMiniApp &miniApp);
    // The agent a character stands for, when it is one of this controller's tokens.
    std::optional<SelectedMiniApp> miniAppFor(char32_t codePoint) const;
    bool isToken(char32_t codePoint) const { return _byCodePoint.contains(codePoint); }
    bool holdsTokenOf(const QString &packId) const;

    // The text with every token written as "@" and the agent id.
    QString plainText() const { return plainTextOf(_text); }
    QString plainTextOf(const QString &text) const;
    // The agents whose tokens are in the text, in order of first occurrence, one per id.
    QList<SelectedMiniApp> inlineMiniAppsInText() const { return inlineMiniAppsIn(_text); }
    QList<SelectedMiniApp> inlineMiniAppsIn(const QString &text) const;

private:
    QString _text;
    QHash<char32_t, SelectedMiniApp> _byCodePoint;
    QHash<QString, char32_t> _byPackId;
};

// The text without trailing white space, a blank when that is not empty, then the trimmed token
// and a blank.
QString appendMiniAppMentionToken(const QString &text, const QString &token);
// The text without trailing white space, "\n\n" when that is not empty, the trimmed token and a
// blank unless the agent is already mentioned, then the trimmed draft text.
QString mergeMiniAppComposerDraftText(bool alreadyMentioned, const QString &text, const QString &token,
                                      const QString &draftText);

// The code points of a text, a surrogate pair as one.
QList<char32_t> codePointsOf(const QString &text);

} // namespace osvara::chat
