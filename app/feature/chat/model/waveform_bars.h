#pragma once
// The bars of an audio card's waveform: one per 4 px of width, each the loudest level of its slice
// of the peaks (or of a fixed pattern without peaks), never lower than 0.08.
#include <QList>

namespace osvara::chat {

struct WaveformBar {
    double x = 0;     // centre of the bar
    double value = 0; // 0.08..1 of the drawable height
    bool operator==(const WaveformBar &) const = default;
};

QList<WaveformBar> waveformBars(const QList<double> &levels, double width);

} // namespace osvara::chat
