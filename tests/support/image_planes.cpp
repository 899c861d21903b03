// SPDX-License-Identifier: MIT
// Judging images through ffmpeg's planes.
#include "image_planes.h"

#include <algorithm>
#include <cstdlib>

#include "jpeg_judges.h"
#include "jpeg_segments.h"
#include "test_files.h"

namespace testsupport {

namespace {

// Frame header markers for baseline, extended sequential and progressive Huffman frames; a file
// whose frame uses any other marker is reported as having no frame header.
constexpr int kSof0 = 0xC0, kSof1 = 0xC1, kSof2 = 0xC2;

// Turns a subsampling ratio into a shift: 4 gives 2, 2 gives 1, and any other ratio, 1 included,
// gives 0.
int shiftOf(int ratio) { return ratio == 4 ? 2 : ratio == 2 ? 1 : 0; }

// The planes' sample range [first, end) for a luma range, with a shift.
void chromaRange(int x, int w, int shift, int* first, int* count) {
  *first = x >> shift;
  // A zero or negative width covers no samples, but first is still set, so callers get a start
  // position even for an empty range.
  if (w <= 0) {
    *count = 0;
    return;
  }
  // The end rounds up so that a partly covered chroma sample counts. For example, x 3, w 5 and
  // shift 1 give first 1, end (3+5+1)>>1 = 4 and count 3: samples 1 to 3, which cover luma pixels
  // 3 to 7.
  int end = (x + w + (1 << shift) - 1) >> shift;
  *count = end - *first;
}

} // namespace

ImagePlanes judgePlanes(const std::string& path) {
  ImagePlanes image;
  std::vector<uint8_t> bytes = readFileBytes(path);
  const Segment* sof = nullptr;
  std::vector<Segment> segments = listSegments(bytes);
  // When several frame headers appear, the last one found is used.
  for (const Segment& s : segments)
    if (s.marker == kSof0 || s.marker == kSof1 || s.marker == kSof2) sof = &s;
  // Returning here leaves the planes empty, and the region checks report that as a failure.
  if (sof == nullptr || sof->data.size() < 6) {
    ADD_FAILURE() << path << ": no frame header";
    return image;
  }
  const std::vector<uint8_t>& d = sof->data;
  image.height = d[1] << 8 | d[2];
  image.width = d[3] << 8 | d[4];
  int count = d[5];
  // The segment data starts after the length word: [0] is the precision, [1..2] the height, [3..4]
  // the width, [5] the component count, then three bytes per component. So [7] is the first
  // component's sampling byte and [10] the second's, with the horizontal factor in the high
  // nibble.
  int lumaH = d[7] >> 4, lumaV = d[7] & 15;
  // With a single component the chroma factors are taken as 1, so the ratios equal the luma
  // factors.
  int chromaH = count > 1 ? d[10] >> 4 : 1, chromaV = count > 1 ? d[10] & 15 : 1;
  // Only the ratios matter (some encoders write 2x2 for every component of 4:4:4).
  std::string format = chromaH > 0 && chromaV > 0 && lumaH % chromaH == 0 && lumaV % chromaV == 0
                           ? ffmpegPixFmtFor(count, lumaH / chromaH, lumaV / chromaV, 1, 1)
                           : "";
  if (format.empty()) {
    ADD_FAILURE() << path << ": no ffmpeg format for its sampling";
    return image;
  }
  // For any other component count the shifts stay 0, and every plane is read at full image size.
  if (count == 3) {
    image.shiftX = shiftOf(lumaH / chromaH); // chroma factors divide luma's (checked above)
    image.shiftY = shiftOf(lumaV / chromaV);
  }
  // The ffmpeg output holds the planes back to back in component order, and the loop slices it by
  // the computed plane sizes.
  std::vector<uint8_t> raw = ffmpegRawPlanes(path, format);
  size_t at = 0;
  for (int p = 0; p < count; p++) {
    Plane plane;
    int sx = p == 0 ? 0 : image.shiftX, sy = p == 0 ? 0 : image.shiftY;
    // Plane sizes round up: width 17 with shift 1 gives 9 chroma samples across.
    plane.width = (image.width + (1 << sx) - 1) >> sx;
    plane.height = (image.height + (1 << sy) - 1) >> sy;
    size_t size = static_cast<size_t>(plane.width) * plane.height;
    // Output that is too short clears all planes, so a partly read image never passes as complete.
    if (raw.size() < at + size) {
      ADD_FAILURE() << path << ": ffmpeg gave " << raw.size() << " bytes";
      image.planes.clear();
      return image;
    }
    plane.samples.assign(raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + size));
    at += size;
    image.planes.push_back(std::move(plane));
  }
  return image;
}

::testing::AssertionResult sameRegion(const ImagePlanes& a, int ax, int ay, const ImagePlanes& b, int bx, int by, int w,
                                      int h) {
  if (a.planes.size() != b.planes.size() || a.planes.empty())
    return ::testing::AssertionFailure() << "plane counts " << a.planes.size() << " and " << b.planes.size();
  for (size_t p = 0; p < a.planes.size(); p++) {
    int sx = p == 0 ? 0 : a.shiftX, sy = p == 0 ? 0 : a.shiftY;
    int x0, y0, x1, y1, cw, ch, unused;
    // Only the counts from a's offsets are used. The calls for b supply just its start positions
    // and their counts are discarded; a's shifts serve for both images.
    chromaRange(ax, w, sx, &x0, &cw);
    chromaRange(ay, h, sy, &y0, &ch);
    chromaRange(bx, w, sx, &x1, &unused);
    chromaRange(by, h, sy, &y1, &unused);
    const Plane& pa = a.planes[p];
    const Plane& pb = b.planes[p];
    // A region that reaches beyond either plane fails rather than being clipped.
    if (x0 + cw > pa.width || y0 + ch > pa.height || x1 + cw > pb.width || y1 + ch > pb.height)
      return ::testing::AssertionFailure() << "region outside plane " << p;
    for (int y = 0; y < ch; y++)
      for (int x = 0; x < cw; x++)
        if (pa.at(x0 + x, y0 + y) != pb.at(x1 + x, y1 + y))
          return ::testing::AssertionFailure()
                 << "plane " << p << " differs at (" << x0 + x << "," << y0 + y << "): " << int(pa.at(x0 + x, y0 + y))
                 << " vs " << int(pb.at(x1 + x, y1 + y));
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult uniformRegion(const ImagePlanes& a, int x, int y, int w, int h, int level) {
  if (a.planes.empty()) return ::testing::AssertionFailure() << "no planes";
  for (size_t p = 0; p < a.planes.size(); p++) {
    int sx = p == 0 ? 0 : a.shiftX, sy = p == 0 ? 0 : a.shiftY;
    int x0, y0, cw, ch;
    chromaRange(x, w, sx, &x0, &cw);
    chromaRange(y, h, sy, &y0, &ch);
    const Plane& plane = a.planes[p];
    // Unlike sameRegion, the region is clipped to the plane here, so any part lying outside it is
    // not checked and passes.
    for (int j = y0; j < std::min(y0 + ch, plane.height); j++)
      for (int i = x0; i < std::min(x0 + cw, plane.width); i++)
        if (plane.at(i, j) != level)
          return ::testing::AssertionFailure()
                 << "plane " << p << " at (" << i << "," << j << ") is " << int(plane.at(i, j));
  }
  return ::testing::AssertionSuccess();
}

transform::FrameRect planeRegion(const ImagePlanes& planes, size_t p, const transform::FrameRect& r) {
  const int sx = p == 0 ? 0 : planes.shiftX, sy = p == 0 ? 0 : planes.shiftY;
  // The far edge rounds up and the near edge down, so every chroma sample the region touches is
  // included. For example, x 3, width 4 and shift 1 give x 1 and width 3.
  const int x1 = (r.x + r.width + (1 << sx) - 1) >> sx, y1 = (r.y + r.height + (1 << sy) - 1) >> sy;
  return {r.x >> sx, r.y >> sy, x1 - (r.x >> sx), y1 - (r.y >> sy)};
}

::testing::AssertionResult sameOutside(const ImagePlanes& out, const ImagePlanes& src,
                                       const std::vector<transform::FrameRect>& regions) {
  if (out.planes.size() != src.planes.size()) return ::testing::AssertionFailure() << "planes differ";
  // A half-open containment test in the plane's own sample coordinates.
  const auto inside = [](const transform::FrameRect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
  };
  for (size_t p = 0; p < out.planes.size(); p++) {
    std::vector<transform::FrameRect> covered;
    // Regions are mapped into each plane's sampling, so a chroma sample touched by any region is
    // skipped, even where it also covers luma pixels outside that region.
    for (const transform::FrameRect& r : regions) covered.push_back(planeRegion(out, p, r));
    const Plane &o = out.planes[p], &s = src.planes[p];
    if (o.width != s.width || o.height != s.height) return ::testing::AssertionFailure() << "plane sizes differ";
    for (int y = 0; y < o.height; y++)
      for (int x = 0; x < o.width; x++) {
        if (std::any_of(covered.begin(), covered.end(), [&](const transform::FrameRect& r) { return inside(r, x, y); }))
          continue;
        if (o.at(x, y) != s.at(x, y))
          return ::testing::AssertionFailure() << "plane " << p << " at (" << x << "," << y << ") changed";
      }
  }
  return ::testing::AssertionSuccess();
}

int largestTurnedDifference(const ImagePlanes& out, const ImagePlanes& src, Turn turn, int keptWidth, int keptHeight) {
  if (out.planes.size() != src.planes.size()) return -1;
  int worst = 0;
  for (size_t p = 0; p < out.planes.size(); p++) {
    const Plane& o = out.planes[p];
    const Plane& s = src.planes[p];
    // Extents round down, unlike plane sizes, so a mirrored chroma axis starts from the last
    // sample lying fully inside the kept part.
    int extentX = keptWidth >> (p == 0 ? 0 : src.shiftX); // source samples kept, along its own axes
    int extentY = keptHeight >> (p == 0 ? 0 : src.shiftY);
    for (int y = 0; y < o.height; y++) {
      for (int x = 0; x < o.width; x++) {
        // A mirrored output axis counts back from the far edge of the source axis it runs along.
        // Without transposition and with extentX 16, output x 0 reads source x 15. When
        // transposed, output x follows source y and counts back from extentY.
        int alongX = turn.mirrorX ? (turn.transposed ? extentY : extentX) - 1 - x : x;
        int alongY = turn.mirrorY ? (turn.transposed ? extentX : extentY) - 1 - y : y;
        int sx = turn.transposed ? alongY : alongX, sy = turn.transposed ? alongX : alongY;
        // Any output sample that maps outside the source plane makes the whole result -1 at once.
        if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) return -1;
        worst = std::max(worst, std::abs(o.at(x, y) - s.at(sx, sy)));
      }
    }
  }
  // Images with no planes give 0.
  return worst;
}

} // namespace testsupport
