// Loudness after ITU-R BS.1770 (the meter of EBU R128, as ffmpeg's ebur128
// filter reads it): K-weighting, 400 ms blocks every 100 ms, the absolute
// gate at -70 LUFS and the relative gate 10 LU under the ungated mean; and
// the true peak, read 4x oversampled.
#pragma once

#include <cstddef>
#include <vector>

namespace music_loudness {

// Integrated loudness in LUFS of a stereo span (samples at full scale 1);
// -70 or less when the span is silent.
double Integrated(const std::vector<float>& left, const std::vector<float>& right, double rate_hz);
// The highest sample of either side after 4x oversampling, in dBFS.
double TruePeakDb(const std::vector<float>& left, const std::vector<float>& right);

}  // namespace music_loudness
