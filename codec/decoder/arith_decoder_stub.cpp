// TEMPORARY stand-in for the arithmetic entropy decoder until it lands: a weak
// definition, so the real initArithDecoder replaces it. Its author deletes this file.
#include "codec/common/error_manager.h"
#include "codec/decoder/decompress_session.h"

namespace codec {

__attribute__((weak)) void initArithDecoder(DecompressSession* session) { fatal(session, kNotCompiled); }

} // namespace codec
