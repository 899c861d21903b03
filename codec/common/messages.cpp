// SPDX-License-Identifier: MIT
// The codec's message table, indexed by Msg code.
#include "codec/common/messages.h"

namespace codec {

// Indexed by message code, with a null entry closing the table. Entry 0 is the fallback for a code
// that has no text: defaultFormatMessage stores the unknown code in msgParm.i[0], so its %d prints
// that code. An entry is formatted in string mode only when its first '%' is followed by 's', as
// in entry 60; otherwise its integer conversions take the integer parameters in order. For
// example, "0x%02x" passes the check: the flag '0', the width 2 and the conversion 'x' make a
// conversion four characters long. Entry 88 uses eight integer parameters.
const char* const messageTable[kMsgCount + 1] = {
    "Bogus message code %d",                                                         // 0
    "ALIGN_TYPE is wrong, please fix",                                               // 1
    "MAX_ALLOC_CHUNK is wrong, please fix",                                          // 2
    "Bogus buffer control mode",                                                     // 3
    "Invalid component ID %d in SOS",                                                // 4
    "Invalid crop request",                                                          // 5
    "DCT coefficient out of range",                                                  // 6
    "DCT scaled block size %dx%d not supported",                                     // 7
    "Component index %d: mismatching sampling ratio %d:%d, %d:%d, %c",               // 8
    "Bogus Huffman table definition",                                                // 9
    "Bogus input colorspace",                                                        // 10
    "Bogus JPEG colorspace",                                                         // 11
    "Bogus marker length",                                                           // 12
    "Wrong JPEG library version: library is %d, caller expects %d",                  // 13
    "Sampling factors too large for interleaved scan",                               // 14
    "Invalid memory pool code %d",                                                   // 15
    "Unsupported JPEG data precision %d",                                            // 16
    "Invalid progressive parameters Ss=%d Se=%d Ah=%d Al=%d",                        // 17
    "Invalid progressive parameters at scan script entry %d",                        // 18
    "Bogus sampling factors",                                                        // 19
    "Invalid scan script at entry %d",                                               // 20
    "Improper call to JPEG library in state %d",                                     // 21
    "JPEG parameter struct mismatch: library thinks size is %u, caller expects %u",  // 22
    "Bogus virtual array access",                                                    // 23
    "Buffer passed to JPEG library is too small",                                    // 24
    "Suspension not allowed here",                                                   // 25
    "CCIR601 sampling not implemented yet",                                          // 26
    "Too many color components: %d, max %d",                                         // 27
    "Unsupported color conversion request",                                          // 28
    "Bogus DAC index %d",                                                            // 29
    "Bogus DAC value 0x%x",                                                          // 30
    "Bogus DHT index %d",                                                            // 31
    "Bogus DQT index %d",                                                            // 32
    "Empty JPEG image (DNL not supported)",                                          // 33
    "Read from EMS failed",                                                          // 34
    "Write to EMS failed",                                                           // 35
    "Didn't expect more than one scan",                                              // 36
    "Input file read error",                                                         // 37
    "Output file write error --- out of disk space?",                                // 38
    "Fractional sampling not implemented yet",                                       // 39
    "Huffman code size table out of bounds",                                         // 40
    "Missing Huffman code table entry",                                              // 41
    "Maximum supported image dimension is %u pixels",                                // 42
    "Empty input file",                                                              // 43
    "Premature end of input file",                                                   // 44
    "Cannot transcode due to multiple use of quantization table %d",                 // 45
    "Scan script does not transmit all data",                                        // 46
    "Invalid color quantization mode change",                                        // 47
    "Not implemented yet",                                                           // 48
    "Requested feature was omitted at compile time",                                 // 49
    "Arithmetic table 0x%02x was not defined",                                       // 50
    "Backing store not supported",                                                   // 51
    "Huffman table 0x%02x was not defined",                                          // 52
    "JPEG datastream contains no image",                                             // 53
    "Quantization table 0x%02x was not defined",                                     // 54
    "Not a JPEG file: starts with 0x%02x 0x%02x",                                    // 55
    "Insufficient memory (case %d)",                                                 // 56
    "Cannot quantize more than %d color components",                                 // 57
    "Cannot quantize to fewer than %d colors",                                       // 58
    "Cannot quantize to more than %d colors",                                        // 59
    "Invalid JPEG file structure: %s before SOF",                                    // 60
    "Invalid JPEG file structure: two SOF markers",                                  // 61
    "Invalid JPEG file structure: missing SOS marker",                               // 62
    "Unsupported JPEG process: SOF type 0x%02x",                                     // 63
    "Invalid JPEG file structure: two SOI markers",                                  // 64
    "Failed to create temporary file %s",                                            // 65
    "Read failed on temporary file",                                                 // 66
    "Seek failed on temporary file",                                                 // 67
    "Write failed on temporary file --- out of disk space?",                         // 68
    "Application transferred too few scanlines",                                     // 69
    "Unsupported marker type 0x%02x",                                                // 70
    "Virtual array controller messed up",                                            // 71
    "Image too wide for this implementation",                                        // 72
    "Read from XMS failed",                                                          // 73
    "Write to XMS failed",                                                           // 74
    "Quiltkit JPEG codec, written from ITU-T T.81",                                  // 75
    "Quiltkit codec version 90",                                                     // 76
    "Note: 16-bit quantization tables need an extended (SOF1) frame, not baseline",  // 77
    "Adobe APP14 marker: version %d, flags 0x%04x 0x%04x, transform %d",             // 78
    "Unknown APP0 marker (not JFIF), length %u",                                     // 79
    "Unknown APP14 marker (not Adobe), length %u",                                   // 80
    "Define Arithmetic Table 0x%02x: 0x%02x",                                        // 81
    "Define Huffman Table 0x%02x",                                                   // 82
    "Define Quantization Table %d  precision %d",                                    // 83
    "Define Restart Interval %u",                                                    // 84
    "Freed EMS handle %u",                                                           // 85
    "Obtained EMS handle %u",                                                        // 86
    "End Of Image",                                                                  // 87
    "        %3d %3d %3d %3d %3d %3d %3d %3d",                                       // 88
    "JFIF APP0 marker: version %d.%02d, density %dx%d  %d",                          // 89
    "Warning: thumbnail image size does not match data length %u",                   // 90
    "JFIF extension marker: type 0x%02x, length %u",                                 // 91
    "    with %d x %d thumbnail image",                                              // 92
    "Miscellaneous marker 0x%02x, length %u",                                        // 93
    "Unexpected marker 0x%02x",                                                      // 94
    "        %4u %4u %4u %4u %4u %4u %4u %4u",                                       // 95
    "Quantizing to %d = %d*%d*%d colors",                                            // 96
    "Quantizing to %d colors",                                                       // 97
    "Selected %d colors for quantization",                                           // 98
    "At marker 0x%02x, recovery action %d",                                          // 99
    "RST%d",                                                                         // 100
    "Smoothing not supported with nonstandard sampling ratios",                      // 101
    "Start Of Frame 0x%02x: width=%u, height=%u, components=%d",                     // 102
    "    Component %d: %dhx%dv q=%d",                                                // 103
    "Start of Image",                                                                // 104
    "Start Of Scan: %d components",                                                  // 105
    "    Component %d: dc=%d ac=%d",                                                 // 106
    "  Ss=%d, Se=%d, Ah=%d, Al=%d",                                                  // 107
    "Closed temporary file %s",                                                      // 108
    "Opened temporary file %s",                                                      // 109
    "JFIF extension marker: JPEG-compressed thumbnail image, length %u",             // 110
    "JFIF extension marker: palette thumbnail image, length %u",                     // 111
    "JFIF extension marker: RGB thumbnail image, length %u",                         // 112
    "Unrecognized component IDs %d %d %d, assuming YCbCr",                           // 113
    "Freed XMS handle %u",                                                           // 114
    "Obtained XMS handle %u",                                                        // 115
    "Unknown Adobe color transform code %d",                                         // 116
    "Corrupt JPEG data: bad arithmetic code",                                        // 117
    "Inconsistent progression sequence for component %d coefficient %d",             // 118
    "Corrupt JPEG data: %u extraneous bytes before marker 0x%02x",                   // 119
    "Corrupt JPEG data: premature end of data segment",                              // 120
    "Corrupt JPEG data: bad Huffman code",                                           // 121
    "Warning: unknown JFIF revision number %d.%02d",                                 // 122
    "Premature end of JPEG file",                                                    // 123
    "Corrupt JPEG data: found marker 0x%02x instead of RST%d",                       // 124
    "Invalid SOS parameters for sequential JPEG",                                    // 125
    "Application transferred too many scanlines",                                    // 126
    "Too many scans: more than %d in one image, far beyond what any encoder writes", // 127
    nullptr,
};

// Only these three codes count as losing no data; every other code returns true, whether or not it
// is a warning.
bool warningLosesData(int code) {
  // Every entropy-coded bit was still read: extraneous bytes lie between
  // complete data and the marker after it (T.81 B.1.1.2 allows only 0xFF
  // fill bytes there, which the marker reader skips without a word).
  return code != kWarnExtraneousData && code != kWarnJfifMajor && code != kWarnAdobeTransform;
}

} // namespace codec
