// Small previews of a JPEG image for an Exif IFD1.
#include "transform/thumbnail.h"

namespace transform {

std::vector<uint8_t> makeThumbnail(const uint8_t*, size_t, uint32_t) { return {}; }

} // namespace transform
