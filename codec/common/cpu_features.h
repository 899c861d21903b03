// SPDX-License-Identifier: MIT
// What the processor offers beyond the baseline the codec is built for.
#pragma once

namespace codec {

// True on x86-64 processors with BMI1, BMI2 and LZCNT (from about 2013 on),
// which the hottest routines have a build for. Setting the environment
// variable QUILTKIT_PORTABLE_CODE (to anything but "0") makes it false, so
// that the portable builds can be tested on any machine.
bool cpuHasBitManipulation();

// The vector builds of the pixel routines, from the plainest up.
enum class VectorBuild {
  Portable, // plain C++, every processor
  Sse2,     // 128-bit integer vectors, every x86-64 processor
  Avx2,     // 256-bit integer vectors, x86-64 processors from about 2013 on
};

// The best vector build this processor runs: Portable off x86-64 and under
// QUILTKIT_PORTABLE_CODE, and never above the limit set below.
VectorBuild vectorBuild();

// Caps the vector build used by decoders started from now on (tests compare
// the builds with it); VectorBuild::Avx2 lifts the cap.
void limitVectorBuild(VectorBuild limit);

} // namespace codec

// The attribute that builds a routine for those processors, empty elsewhere.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QK_HAVE_BIT_MANIPULATION_BUILD 1
#define QK_BIT_MANIPULATION_BUILD [[gnu::target("bmi,bmi2,lzcnt")]]
#else
#define QK_HAVE_BIT_MANIPULATION_BUILD 0
#define QK_BIT_MANIPULATION_BUILD
#endif

// The attribute that builds a routine for AVX2 processors.
#if QK_HAVE_BIT_MANIPULATION_BUILD
#define QK_HAVE_VECTOR_BUILDS 1
#define QK_AVX2_BUILD [[gnu::target("avx2")]]
#else
#define QK_HAVE_VECTOR_BUILDS 0
#define QK_AVX2_BUILD
#endif
