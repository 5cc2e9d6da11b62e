#pragma once
// The desktop's side of dictation's settings: the stored "dictation_privacy_notice_seen" preference,
// and where the user allows the microphone. A configured command ("dictation/soundSettingsCommand"
// in the application's settings) opens the desktop's sound settings; without one a hint says
// where microphone access is set.
namespace osvara::chat {

bool dictationPrivacyNoticeSeen();
void markDictationPrivacyNoticeSeen();
void openDesktopMicrophoneSettings();

} // namespace osvara::chat
