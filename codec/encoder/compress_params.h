// SPDX-License-Identifier: MIT
// Compression parameters: defaults, the file's colour space with its
// component layout, quantization tables and a standard progressive script.
// Every operation here requires the idle encoder state (100).
#pragma once

#include "codec/encoder/compress_session.h"

namespace codec {

// T.81 Annex K, Tables K.1 and K.2, in natural (row-major) order.
extern const unsigned int kStdLuminanceQuantTable[kDctSize2];
extern const unsigned int kStdChrominanceQuantTable[kDctSize2];

constexpr int kDefaultQuality = 75;         // quality of the default tables
constexpr int kMaxQuantValue = 32767;       // largest step a 16-bit DQT carries here
constexpr int kMaxBaselineQuantValue = 255; // largest step of an 8-bit DQT

// All parameter defaults, then defaultColorSpace (compress_params.cpp).
void setDefaults(CompressSession* session);
// Chooses the file colour space from inColorSpace and applies it.
void defaultColorSpace(CompressSession* session);
// Sets the file colour space with its component ids, sampling and table slots.
void setColorSpace(CompressSession* session, ColorSpace colorSpace);

// Quantization tables (quant_tables.cpp).
void addQuantTable(CompressSession* session, int slot, const unsigned int* baseTable, int percentage,
                   bool forceBaseline);
int qualityScaling(int quality);
void setQuality(CompressSession* session, int quality, bool forceBaseline);
void setLinearQuality(CompressSession* session, int percentage, bool forceBaseline);
void defaultQuantTables(CompressSession* session, bool forceBaseline);

// A standard progressive scan script for the current components (simple_progression.cpp).
void simpleProgression(CompressSession* session);

// Fatal message 21 unless the session is in `state`.
void requireState(CompressSession* session, int state);

} // namespace codec
