// SPDX-License-Identifier: MIT
// What the crop and drop drivers share: error managers that turn fatal
// codec errors into a failure result, the sessions and files of one call
// (released on every exit path), and the common steps.
#pragma once

#include <cstdio>
#include <list>
#include <vector>

#include "codec/common/error_manager.h"
#include "transform/drivers.h"
#include "transform/pending_output.h"

namespace transform {

// The drivers' own messages, an addon table of the error managers.
enum DriverMessage : int {
  kCannotOpenInput = 1000, // the input file cannot be opened
  kCannotWriteOutput,      // the output cannot be created, written, flushed or put in place (text: the reason)
  kVerifyLayoutDiffers,    // verification: frame geometry differs
  kVerifyTableDiffers,     // verification: a quantization table differs
  kVerifyBlockDiffers,     // verification: a block differs
  kVerifyWarned,           // verification: reading the output gave warnings
  kNotPerfect,             // an orientation transform would trim partial edge blocks in perfect mode
  kNothingLeft,            // an orientation transform keeps no pixel once partial edge blocks are trimmed
  kNoLuminance,            // grayscale asked of an image without a full-grid luminance component
  kBadRedaction,           // a redaction region outside the image, or a pixelation cell too small
  kStopped,                // the caller asked the call to stop (WriteOptions::stop)
  kDriverMessageEnd        // one past the last
};

// Error manager of one session of a driver call. Its errorExit writes the
// message and throws DriverFailure, which the driver catches; its messages
// name the file the session concerns and go to the standard error stream
// and to the log of the call's options, as those say.
struct DriverErrorManager {
  codec::ErrorManager manager;               // first: the session points here
  const char* fileName;                      // file named ahead of every message
  const WriteOptions* options;               // the call's log and quiet choice, or null
  const codec::DecompressSession* dropImage; // base of a drop: the drop image, named in size refusals
  bool failing;                              // errorExit is under way: the message is fatal
  bool deferFailure;                         // errorExit throws without writing: the caller writes it later
  bool repeating;                            // the file is read again: its warnings were counted already
  bool failureDeferred;                      // a fatal message is waiting to be written
  int damage;                                // warnings about lost or concealed data
  int notes;                                 // warnings about irregular but complete data
};

// Adds a note (what the call did otherwise than asked) to the options' log, once.
void logNote(const WriteOptions* options, const std::string& text);

// Whether a message code is a failure to write the output ("cannot write PATH: REASON").
bool isWriteFailure(int code);

// Thrown by a driver error manager's errorExit; the message is already written.
struct DriverFailure {};

void initDriverErrorManager(DriverErrorManager* errors, const char* fileName, const WriteOptions* options = nullptr);

// What happens to the output's metadata besides its size, which the first
// Exif segment and the XMP packet always follow (all off: the crop and drop
// drivers' own behaviour).
struct ExifPlan {
  bool setOrientation = false;                 // the orientation (Exif tag, XMP tiff:Orientation) becomes 1
  TransformKind thumbnailKind = TransformNone; // the thumbnail gets this transform too, where that is lossless
  bool replaceThumbnail = false;               // the thumbnail is made anew from the written output
};

// The sessions, files and output of one driver call. The destructor
// destroys the sessions (encoder, drop, base: the drop image's arrays live in
// the base session), closes the inputs, removes an unfinished output and
// adds the call's warnings to the options' log.
struct DriverCall {
  DriverErrorManager baseErrors;    // the source or base decoder's
  DriverErrorManager dropErrors;    // the drop decoder's
  DriverErrorManager encoderErrors; // the encoder's
  codec::DecompressSession base{};  // source (crop) or base (drop) image
  codec::DecompressSession drop{};  // drop image (drop only)
  codec::CompressSession encoder{}; // the output
  std::FILE* baseFile = nullptr;    // open source or base file
  std::FILE* dropFile = nullptr;    // open drop file
  PendingOutput output;             // the output being written
  const WriteOptions* options;      // the caller's choices, or null
  const char* destination;          // the destination's path, as given
  ExifPlan exif;                    // what the output's Exif segment becomes
  bool keepTrailing = false;        // the output is the whole picture: bytes after the source's EOI follow its EOI
  bool copiedWhole = false;         // the output is the source file copied byte for byte, trailing bytes too
  std::vector<uint8_t> exifPayload; // the rewritten Exif payload that the saved marker now points at
  std::vector<uint8_t> xmpPayload;  // the rewritten XMP payload that the saved marker now points at
  std::list<std::vector<uint8_t>> laterExifPayloads; // rewritten payloads of the Exif segments after the first
  codec::ProgressMonitor stopWatch{}; // the sessions' progress callback: stops the call when its options ask

  DriverCall(const char* basePath, const char* dropPath, const char* destinationPath,
             const WriteOptions* options = nullptr);
  ~DriverCall();
  DriverCall(const DriverCall&) = delete;
  DriverCall& operator=(const DriverCall&) = delete;

  // Warnings about lost or concealed data counted by all sessions of the
  // call (none by a drop session never created); notes about stray bytes
  // and the like are not damage.
  int warnings() const;
};

// Opens an input file for binary reading (`-`: standard input), or fails through the session.
std::FILE* openInput(codec::DecompressSession* session, const char* path);

// Opens an input of the call as openInput does; when it is the destination
// itself (an edit in place), the output will replace it only if it is
// still, unchanged, the file opened now.
std::FILE* openCallInput(DriverCall& call, codec::DecompressSession* session, const char* path);

// Fails through the encoder session when the destination cannot be written
// (a directory, a missing or read-only folder, a name too long), before any work.
void checkDestination(codec::CompressSession* encoder, const char* destinationPath);

// Encoder choices after the parameters are fitted: coding method and
// progression (CodingMethod::Same follows the source).
void chooseCoding(codec::DecompressSession* source, codec::CompressSession* encoder, const WriteOptions& options);

// Fits the encoder (after copyCriticalParameters) to `request` and chooses
// its coding; returns the arrays it must write.
codec::BlockArray* fitEncoder(DriverCall& call, codec::BlockArray* sourceArrays, TransformRequest* request,
                              const WriteOptions& options);

// Writes the comment and the copied markers (after writeCoefficients).
void writeLeadingSegments(DriverCall& call, const char* comment);

// Writes the file header, the comment, the copied markers and the moved
// blocks to the encoder's destination, and finishes the file.
// An orientation with rowOutput takes its rows from `indexed` when given
// (the source's MCUs indexed), else from sourceArrays.
void encodeTransformed(DriverCall& call, codec::BlockArray* outputArrays, codec::BlockArray* sourceArrays,
                       const TransformRequest* request, const char* comment,
                       codec::DecompressSession* indexed = nullptr);

// Writes the transformed image of the base session (coefficients read) to a
// pending output for `destinationPath`: fits the encoder to `request`, closes
// the base file, writes the file header, the comment, the copied markers and
// the moved blocks, and verifies the file when the options ask for it.
void writeTransformed(DriverCall& call, const char* destinationPath, codec::BlockArray* sourceArrays,
                      TransformRequest* request, const char* comment, const WriteOptions& options,
                      codec::DecompressSession* indexed = nullptr);

// Whether two paths name one existing file.
bool sameFile(const char* a, const char* b);

// The source (header read) kept as it is: returns 1 at once when the
// destination is the source, else writes a byte-for-byte copy of the source
// file to the call's pending output and commits it.
int copyUnchanged(DriverCall& call, const char* sourcePath, const char* destinationPath);

// Makes the saved segments tell the truth about the output of `request`:
// carries out the call's Exif plan on the first Exif segment (size,
// orientation, thumbnail turned or marked to be made anew), keeps the XMP
// packet in step with it, and leaves a colour ICC profile out of a grayscale
// output. What could not be done is named in the log.
void rewriteMetadata(DriverCall& call, const TransformRequest& request);

// Updates the XMP packet among the source's saved segments: the pixel
// dimensions to the output's, and the orientation to 1 when `upright`;
// notes an extended packet that still says otherwise.
void rewriteXmp(DriverCall& call, const TransformRequest& request, bool upright);

// Whether a saved segment is a part of an ICC profile (APP2 "ICC_PROFILE\0", ICC.1 B.4).
bool isIccMarker(const codec::SavedMarker* m);

// Leaves the ICC profile out of the saved segments unless it describes grey
// (ICC.1 7.2.6: the data colour space 'GRAY'), with a note.
void keepGrayProfileOnly(DriverCall& call);

// Why an output's previews go: what they show that it does not.
enum class PreviewCause {
  Redacted, // regions were filled: the previews show them
  Cropped,  // part of the picture is left out: the previews show it
  Changed,  // the whole picture, turned, grey or with a drop: the previews show it as it was
};

// Leaves the source's previews out of the saved segments, with a note for
// each: the MPF segment, the extended XMP packet, the preview pictures of
// the XMP packet (emptied, or the packet left out when they cannot be) and,
// unless the picture is only Changed, Photoshop's image resources.
void removePreviews(DriverCall& call, PreviewCause cause);

// Leaves the location out of the saved segments, with a note for each:
// every Exif segment's GPS IFD (a segment left out when that cannot be
// done alone), the XMP packet's place properties (exif:GPS..., photoshop:City,
// State, Country, Iptc4xmpCore:Location, CountryCode, Iptc4xmpExt:
// LocationCreated, LocationShown) emptied, or the packet left out when they
// hold structure, and an extended XMP packet that names a place. The
// rewritten payloads live in `exifPayload` (the first Exif segment's),
// `laterPayloads` (further Exif segments') and `xmpPayload`, which the
// saved markers then point at; notes go to the options' log.
void stripLocation(codec::DecompressSession* source, std::vector<uint8_t>* exifPayload,
                   std::list<std::vector<uint8_t>>* laterPayloads, std::vector<uint8_t>* xmpPayload,
                   const WriteOptions* options);

// Leaves out of the saved segments all but what the picture needs to be
// shown right: the ICC profile, the JFIF and Adobe segments (their colour
// transform), and the orientation of the first Exif segment, when it is 2
// to 8, alone in a minimal Exif segment (written to `exifPayload`, which the
// saved marker then points at). One note says what was kept.
void stripMetadata(codec::DecompressSession* source, std::vector<uint8_t>* exifPayload, const WriteOptions* options);

// Removes the saved segments that `which` picks from the source's list.
void forgetMarkers(codec::DecompressSession* source, bool (*which)(const codec::SavedMarker* marker));

// Replaces the thumbnail of the written output's Exif segment by one made
// from the output itself.
void replaceOutputThumbnail(DriverCall& call);

// What sourceOrientation gives for a tag that holds no number.
constexpr int kUnreadableOrientation = -1;

// The orientation tag (0x0112) of the source's first saved Exif segment, 0
// when there is none, kUnreadableOrientation when it holds no number; odd
// Exif data is named in the options' log.
int sourceOrientation(const codec::DecompressSession* source, const WriteOptions& options);

// The JPEG image in memory with `kind` applied (coding optimized Huffman, no
// markers; partial edge blocks trimmed, or with `perfect` refused); empty
// when it cannot be read or written. The log receives the call's notes.
std::vector<uint8_t> transformJpegBuffer(const uint8_t* jpeg, size_t length, TransformKind kind, bool perfect,
                                         DriverLog* log);

// Gives the call's sessions (created) the memory budget of its options,
// when they set one, and their stop request (WriteOptions::stop): the
// sessions then fail with kStopped at the next iMCU row once it is set.
void applyMemoryBudget(DriverCall& call);

// Fails with kStopped through `session` when its driver call was asked to
// stop; for the loops that move rows outside the codec's own passes.
void stopIfAsked(codec::SessionCommon* session);

// Creates the call's base decoder and encoder and opens the source file
// with the markers the options' copy mode keeps saved; before readHeader.
void openSource(DriverCall& call, const char* sourcePath);

// The rest of a one-source call whose request is set: checks and aligns it,
// logs it, reads the coefficients, writes the output and commits it;
// returns commitOutput's result.
int transformSource(DriverCall& call, const char* destinationPath, TransformRequest* request, const char* comment,
                    const WriteOptions& options);

// Whether the file holds nothing after the first scan's header but its data
// (restart markers included) and an EOI, or its end: no tables, no second
// scan, no segment that the whole-image path would read and copy. Reads
// from the descriptor, leaving the stream's position and buffer as they are.
bool onlyScanDataFollows(std::FILE* file, const codec::DataSource* source);

// Whether the call, its request checked, can stream: a plain crop (or copy)
// of a file with one sequential scan and nothing after it but its end,
// written sequentially (tables optimized in a pass of their own read the
// file twice), with no verification, within the memory the whole-image
// path would take.
bool canStreamCrop(DriverCall& call, const TransformRequest& request, const WriteOptions& options);

// Whether an orientation can be written row by row from the source's arrays,
// with no whole-image array for the output: sequential output (arithmetic
// included), no verification (it compares whole arrays), and not a single
// component that the output puts on a grid of its own.
bool canWriteOrientedRows(const codec::DecompressSession* source, const TransformRequest& request,
                          const WriteOptions& options);

// The streaming crop: writes the output while the source is read one iMCU
// row at a time, without whole-image arrays; returns commitOutput's result.
// The output is the one the whole-image path writes, byte for byte.
int streamCrop(DriverCall& call, const char* destinationPath, TransformRequest* request, const char* comment,
               const WriteOptions& options);

// Ends a call whose output is written: puts it in place of the destination
// when no session counted a warning or the options accept damaged input, and
// returns 1; otherwise discards it (the destination stays as it was) and
// returns 0. Bytes after the source's end of image follow the output's,
// byte for byte, when the call keeps the whole picture, else they are left
// out with a note. A failing replacement fails through the encoder session.
int commitOutput(DriverCall& call);

// Checks the redaction's regions against the source (alignRedaction: fails
// through it on a bad one) and notes in the options' log each region that
// grew to the block grid or was clipped, and pixelation cells made larger.
void logRedaction(const WriteOptions& options, codec::DecompressSession* source, const Redaction& redaction);

// Records the aligned request, and a note when it differs from what was
// asked, in the log of the options, if any.
void logRegion(const WriteOptions& options, const codec::DecompressSession* source, const TransformRequest& request);

// Re-reads the written output and checks that its frame, tables and every
// block are those of `arrays` (owned by `owner`); fails through an error
// manager naming `displayName` when they are not.
void verifyOutput(const char* path, const char* displayName, codec::CompressSession* encoder,
                  codec::DecompressSession* owner, codec::BlockArray* arrays, const WriteOptions* options = nullptr);

} // namespace transform
