/*
 * Shared constants that tie the controller, the state's error rules and the recorder to the same
 * codes and settings.
 */
#pragma once
// The dictation's wire strings, file names and limits.
#include <array>

namespace osvara::chat::dictation_keys {

inline constexpr auto permissionDenied = "MICROPHONE_PERMISSION_DENIED";
inline constexpr auto unavailable = "MICROPHONE_UNAVAILABLE";
inline constexpr auto failed = "TRANSCRIPTION_FAILED";
inline constexpr auto networkError = "TRANSCRIPTION_NETWORK_ERROR";
// A code listed here makes isFinalCode true, which deletes the recording and rules out a retry.
inline constexpr std::array finalCodes{
    "TRANSCRIPTION_DAILY_LIMIT",          "TRANSCRIPTION_NOT_CONFIGURED", "TRANSCRIPTION_UNSUPPORTED_AUDIO",
    "TRANSCRIPTION_INVALID_AUDIO_STREAM", "TRANSCRIPTION_TOO_LONG",       "TRANSCRIPTION_FILE_TOO_LARGE"};

inline constexpr auto filePrefix = "/osvara-dictation-";
inline constexpr auto fileSuffix = ".m4a";
inline constexpr int bitRate = 32000;
inline constexpr int sampleRate = 16000;
inline constexpr int channels = 1;
inline constexpr int levelIntervalMs = 120;
inline constexpr int clockIntervalMs = 250;
inline constexpr int limitMs = 180000;
// At one level every 120 ms, 32 levels cover about 3.8 seconds.
inline constexpr int keptLevels = 32;

} // namespace osvara::chat::dictation_keys
