// Stand-in for the marker reader's restart resynchronization until the
// marker reader lands; a weak definition, so the real one replaces it.
// The marker reader's author deletes this file.
#include "codec/decoder/decompress_session.h"

namespace codec {

__attribute__((weak)) bool defaultResyncToRestart(DecompressSession* session, int) {
  fatal(session, kNotImplementedYet);
}

} // namespace codec
