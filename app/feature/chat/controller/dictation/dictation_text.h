#pragma once
// The dictation's text rules: where a transcript goes into the composer's text, how a microphone
// level becomes a bar height, and which levels the waveform shows.
#include <QList>
#include <QString>

namespace osvara::chat {

// The composer's text with a transcript put in and the caret after it.
struct DictationInsertion {
    QString text;
    int caret = 0;
    bool operator==(const DictationInsertion &) const = default;
};

// Puts the trimmed transcript at the offset (clamped to the text), with one blank before it when the
// text before does not end in white space and one after it when the text after does not begin with
// it; the caret goes after the trailing blank.
DictationInsertion insertDictationTranscript(const QString &text, int offset, const QString &transcript);

// A level in dBFS as 0..1: -50 and below (and non-numbers) 0, -8 and above 1, a curve between.
double normalizeDictationAmplitude(double dbfs);

// Exactly `count` levels: the last `count` of them, padded with zeros in front; none for count < 1.
QList<double> visibleDictationLevels(const QList<double> &levels, int count);

} // namespace osvara::chat
