// SPDX-License-Identifier: MIT
// Measures on decoded pixels.
#include "pixel_measures.h"

#include <algorithm>
#include <cmath>

namespace testsupport {

namespace {

constexpr double kPeak = 255.0;   // largest 8-bit sample
constexpr double kEqualPsnr = 99; // reported for identical images

} // namespace

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Mismatched or empty inputs give 0, the lowest score.
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); i++) {
    const double d = double(a[i]) - double(b[i]);
    sum += d * d;
  }
  // Zero error would divide by zero below, so identical runs return 99 dB.
  if (sum == 0) return kEqualPsnr;
  // This computes 10 log10(255² · N / sum of squared differences); for example, 4 samples each off
  // by 1 give 10 log10(65025) ≈ 48.1 dB.
  return 10 * std::log10(kPeak * kPeak * double(a.size()) / sum);
}

std::vector<uint8_t> areaReduce(const std::vector<uint8_t>& pixels, int width, int height, int channels, int outWidth,
                                int outHeight) {
  std::vector<uint8_t> out(size_t(outWidth) * outHeight * channels);
  for (int y = 0; y < outHeight; y++) {
    // Each output row covers the source span [top, bottom); for example, 5 rows reduced to 2 give
    // [0, 2.5) and [2.5, 5).
    const double top = double(y) * height / outHeight, bottom = double(y + 1) * height / outHeight;
    for (int x = 0; x < outWidth; x++) {
      const double left = double(x) * width / outWidth, right = double(x + 1) * width / outWidth;
      for (int c = 0; c < channels; c++) {
        double sum = 0, area = 0;
        for (int sy = int(top); sy < std::min(height, int(std::ceil(bottom))); sy++) {
          // h is the part of source row sy inside the span; with the spans above, row 2 adds
          // weight 0.5 to each output row.
          const double h = std::min(bottom, sy + 1.0) - std::max(top, double(sy));
          for (int sx = int(left); sx < std::min(width, int(std::ceil(right))); sx++) {
            const double w = std::min(right, sx + 1.0) - std::max(left, double(sx));
            sum += w * h * pixels[(size_t(sy) * width + sx) * channels + c];
            area += w * h;
          }
        }
        // The output is the weighted mean of the covered samples, rounded to nearest.
        out[(size_t(y) * outWidth + x) * channels + c] = uint8_t(std::lround(sum / area));
      }
    }
  }
  return out;
}

} // namespace testsupport
