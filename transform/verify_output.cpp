// SPDX-License-Identifier: MIT
// Checking a written file against the coefficients that were meant to be
// written: the file is read back with a fresh decoder session.
#include <cstring>

#include "codec/common/memory_manager.h"
#include "transform/driver_support.h"

namespace transform {

namespace {

// The reading session and its file, released on every exit path.
struct VerifyReader {
  DriverErrorManager errors;
  codec::DecompressSession session{};
  std::FILE* file = nullptr;

  VerifyReader(const char* displayName, const WriteOptions* options) {
    initDriverErrorManager(&errors, displayName, options);
    session.errorManager = &errors.manager;
  }
  ~VerifyReader() {
    codec::decompressDestroy(&session);
    if (file != nullptr) std::fclose(file);
  }
};

// One row of a virtual block array, fetched through the given session's memory manager for reading
// only, one row at a time.
codec::BlockRow blockRow(codec::DecompressSession* session, codec::BlockArray array, uint32_t row) {
  return session->memory->accessVirtBlockArray(session, array, row, 1, false)[0];
}

} // namespace

// The written file's frame and every coefficient block are compared with the encoder's settings
// and the owner's arrays; the first difference raises a fatal error through the reading session,
// so it is reported under displayName with the given options.
void verifyOutput(const char* path, const char* displayName, codec::CompressSession* encoder,
                  codec::DecompressSession* owner, codec::BlockArray* arrays, const WriteOptions* options) {
  VerifyReader reader(displayName, options);
  codec::DecompressSession* session = &reader.session;
  codec::decompressCreate(session, codec::kLibVersion, sizeof(codec::DecompressSession));
  reader.file = openInput(session, path);
  codec::stdioSource(session, reader.file);
  codec::readHeader(session, true);
  // One block array per component, held by the reading session and read through its memory
  // manager.
  codec::BlockArray* written = codec::readCoefficients(session);

  if (session->imageWidth != encoder->jpegWidth || session->imageHeight != encoder->jpegHeight ||
      session->componentCount != encoder->componentCount || session->blockSize != encoder->blockSize)
    codec::fatal(session, kVerifyLayoutDiffers);
  for (int ci = 0; ci < encoder->componentCount; ci++) {
    const codec::ComponentInfo& meant = encoder->components[ci];
    const codec::ComponentInfo& got = session->components[ci];
    if (got.hSampling != meant.hSampling || got.vSampling != meant.vSampling ||
        got.widthInBlocks != meant.widthInBlocks || got.heightInBlocks != meant.heightInBlocks)
      codec::fatal(session, kVerifyLayoutDiffers);
    // Quantization tables are compared by their values, looked up through the encoder's table
    // number; a read-back component without a table counts as a difference.
    const codec::QuantTable* table = encoder->quantTables[meant.quantTableNo];
    if (got.quantTable == nullptr ||
        std::memcmp(got.quantTable->quantValues, table->quantValues, sizeof(table->quantValues)) != 0)
      codec::fatal(session, kVerifyTableDiffers, {ci});
    for (uint32_t row = 0; row < meant.heightInBlocks; row++) {
      // The meant rows belong to the owner session's arrays, so they must be fetched through that
      // session's memory manager, not the reader's.
      codec::BlockRow expected = blockRow(owner, arrays[ci], row);
      codec::BlockRow actual = blockRow(session, written[ci], row);
      for (uint32_t col = 0; col < meant.widthInBlocks; col++) {
        // Whole blocks are compared byte for byte; a mismatch in component 1, row 3, column 7 is
        // reported as {1, 3, 7}.
        if (std::memcmp(expected[col], actual[col], sizeof(codec::CoefBlock)) != 0)
          codec::fatal(session, kVerifyBlockDiffers, {ci, static_cast<int>(row), static_cast<int>(col)});
      }
    }
  }
  // A read that warned fails the check even when every coefficient matched.
  if (reader.errors.manager.numWarnings != 0) codec::fatal(session, kVerifyWarned);
  codec::finishDecompress(session);
}

} // namespace transform
