/*
 * Splits the width into n equal slots and the peaks into n runs, and gives bar i the loudest peak
 * of run i. The bar count is capped by the number of peaks, or at 64 without peaks.
 */
#include "feature/chat/model/waveform_bars.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace osvara::chat {

QList<WaveformBar> waveformBars(const QList<double> &levels, double width)
{
    static constexpr std::array<double, 16> pattern{0.25, 0.45, 0.7,  0.38, 0.9,  0.6,  0.32, 0.75,
                                                    1.0,  0.55, 0.28, 0.65, 0.85, 0.42, 0.6,  0.3};
    // Written as a negation so that NaN is refused along with zero and negative widths.
    if (!(width > 0))
        return {};
    const qsizetype given = levels.size();
    const int limit = given > 0 ? int(given) : 64;
    const int n = std::clamp(int(std::floor(width / 4)), 1, limit);
    QList<WaveformBar> bars;
    bars.reserve(n);
    for (int i = 0; i < n; ++i) {
        double value = 0;
        if (given > 0) {
            // Multiplying before dividing spreads the remainder: 10 peaks over 4 bars give runs
            // starting at 0, 2, 5 and 7. As n never exceeds the number of peaks, no run is empty.
            const qsizetype from = qsizetype(i) * given / n;
            const qsizetype to = qsizetype(i + 1) * given / n;
            for (qsizetype k = from; k < to; ++k)
                value = std::max(value, levels.at(k));
        } else {
            value = pattern[size_t(i) % pattern.size()];
        }
        bars.append(WaveformBar{(i + 0.5) * width / n, std::clamp(value, 0.08, 1.0)});
    }
    return bars;
}

} // namespace osvara::chat
