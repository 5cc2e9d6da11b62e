/*
 * Stores whether the privacy notice was seen and leads the user to the sound settings, by the
 * configured command or else by a hint.
 */
#include "feature/chat/controller/composer/microphone_settings.h"

#include "core/storage/key_value_access.h"
#include "core/toast/qent_toast.h"

#include <QProcess>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {
constexpr auto noticeKey = "dictation_privacy_notice_seen";
constexpr auto commandKey = "dictation/soundSettingsCommand";
} // namespace

bool dictationPrivacyNoticeSeen()
{
    // Exactly "true" counts as seen; with another value the notice is still unseen.
    return core::KeyValueAccess::app().read(QString::fromLatin1(noticeKey)) == u"true"_s;
}

void markDictationPrivacyNoticeSeen()
{
    core::KeyValueAccess::app().write(QString::fromLatin1(noticeKey), u"true"_s);
}

void openDesktopMicrophoneSettings()
{
    const QString command = QSettings().value(QString::fromLatin1(commandKey)).toString().trimmed();
    // Quoted arguments stay whole; the first word is the program, and a blank command gives no
    // words.
    QStringList words = QProcess::splitCommand(command);
    if (!words.isEmpty()) {
        const QString program = words.takeFirst();
        // A program that fails to start falls through to the hint.
        if (QProcess::startDetached(program, words))
            return;
    }
    core::QentToast::showHint(u"Microphone access is set in your desktop\u2019s sound settings: choose the "
                              u"input device there and allow Osvara to use it."_s,
                              u"Settings"_s);
}

} // namespace osvara::chat
