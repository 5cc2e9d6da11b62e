/*
 * Builds error states and maps server codes to what the user reads and may do. The controller
 * passes a reply's code through isFinalCode to decide on a retry, and through messageFor for the
 * text.
 */
#include "feature/chat/controller/dictation/dictation_state.h"

#include "feature/chat/controller/dictation/dictation_keys.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

DictationState DictationState::failure(const QString &code, const QString &message, bool canRetry,
                                       bool canOpenSettings)
{
    // Starts from a default state, so the elapsed time and levels of the recording are not carried
    // into the error.
    DictationState s;
    s.phase = DictationPhase::error;
    s.code = code;
    s.message = message;
    s.canRetry = canRetry;
    s.canOpenSettings = canOpenSettings;
    return s;
}

QString DictationState::messageFor(const QString &code)
{
    if (code == u"TRANSCRIPTION_TOO_LONG"_s)
        return u"Recordings are limited to three minutes."_s;
    if (code == u"TRANSCRIPTION_EMPTY_RESULT"_s)
        return u"No speech was detected. Try again closer to the microphone."_s;
    if (code == u"TRANSCRIPTION_DAILY_LIMIT"_s)
        return u"You have reached today\u2019s voice dictation limit."_s;
    if (code == u"TRANSCRIPTION_UNSUPPORTED_AUDIO"_s || code == u"TRANSCRIPTION_INVALID_AUDIO_STREAM"_s)
        return u"This recording could not be read."_s;
    if (code == u"TRANSCRIPTION_TIMEOUT"_s)
        return u"Transcription timed out. You can retry when your connection improves."_s;
    return u"We could not transcribe that recording. You can retry."_s;
}

bool DictationState::isFinalCode(const QString &code)
{
    // The match is exact and case-sensitive. An unlisted code such as TRANSCRIPTION_TIMEOUT gives
    // false, so its recording is kept for a retry.
    for (const auto *final : dictation_keys::finalCodes)
        if (code == QLatin1StringView(final))
            return true;
    return false;
}

} // namespace osvara::chat
